// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mailbox {

/// Reads the preference files' own syntax, a JavaScript subset: user_pref("name", value);
class PreferenceReader {
public:
    explicit PreferenceReader(std::string_view text) : text_(text) {}

    /// The next name and value (a string's text, or a number or word as written); false at the end.
    bool next(std::string& name, std::string& value);

private:
    void skipSpace();
    bool take(char wanted);
    std::uint32_t hex(std::size_t digits); ///< U+FFFD where the digits are not there
    bool quoted(std::string& out);         ///< a string in either quote, its escapes decoded to UTF-8

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace mailbox
