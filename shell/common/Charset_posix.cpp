// SPDX-License-Identifier: GPL-3.0-or-later
#include "Charset.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace shell {

namespace {

struct IconvCloser {
    void operator()(iconv_t descriptor) const { iconv_close(descriptor); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

} // namespace

std::optional<std::string> convertToUtf8(std::string_view bytes, std::string_view charset)
{
    const Converter converter(iconv_open("UTF-8", std::string(charset).c_str()));
    if (converter.get() == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string input(bytes);
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::string output(input.size() * 4 + 16, '\0');
    std::size_t written = 0;
    // The last round, without input, ends the shift state of encodings such as ISO-2022-JP.
    for (bool flushing = false;;) {
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        const std::size_t result = flushing ? iconv(converter.get(), nullptr, nullptr, &out, &outLeft)
                                            : iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        written = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
        } else if (errno == E2BIG) {
            output.resize(output.size() * 2);
        } else {
            return std::nullopt; // an invalid or incomplete sequence
        }
    }
    output.resize(written);
    return output;
}

std::string utf8From8Bit(std::string_view text)
{
    // The local 8-bit encoding is UTF-8, as Qt takes it to be on every Unix system.
    return std::string(text);
}

} // namespace shell
