// SPDX-License-Identifier: GPL-3.0-or-later
// mailbox-generator: writes a deterministic Thunderbird-like mbox of about the requested size.
//   mailbox-generator [--crlf] [--seed=N] [--messages=N] SIZE FILE
// SIZE is bytes with an optional K, M, G or T suffix (powers of 1024); FILE "-" is standard
// output. A summary (bytes, lines, messages, date lines) goes to standard error.

#include "MailboxGenerator.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Accepts only unsigned decimal digits, as from_chars does; a sign, a leading space or an
// overflowing value gives nullopt. With allowSuffix, one letter K, M, G or T multiplies by 1024
// raised to its position in "KMGT" plus one, so "3M" is 3 << 20, or 3145728 bytes. Lowercase
// letters and longer suffixes are refused.
std::optional<std::uint64_t> parseNumber(std::string_view text, bool allowSuffix)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (rest.empty())
        return value;
    if (!allowSuffix || rest.size() != 1)
        return std::nullopt;
    const std::string_view suffixes = "KMGT";
    const std::size_t power = suffixes.find(rest.front());
    if (power == std::string_view::npos)
        return std::nullopt;
    return value << (10 * (power + 1));
}

// Exit status 2 marks bad arguments; 1 is kept for I/O failures below.
int usage()
{
    std::fputs("usage: mailbox-generator [--crlf] [--seed=N] [--messages=N] SIZE FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    GeneratorOptions options;
    std::vector<std::string_view> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<std::uint64_t> number;
        if (argument == "--crlf") {
            options.crlf = true;
        } else if (argument.starts_with("--seed=") && (number = parseNumber(argument.substr(7), false))) {
            options.seed = *number;
        } else if (argument.starts_with("--messages=") && (number = parseNumber(argument.substr(11), false)) &&
                   *number > 0) {
            // --messages=0 is refused the same way; leaving the flag out gives the size-derived
            // default.
            options.messages = *number;
        } else if (!argument.starts_with("--") || argument == "-") {
            positional.push_back(argument);
        } else {
            return usage();
        }
    }
    std::optional<std::uint64_t> size;
    // Exactly two positional arguments are needed, and only the size may carry a suffix.
    if (positional.size() != 2 || !(size = parseNumber(positional[0], true)))
        return usage();
    options.bytes = *size;

    const bool toStandardOutput = positional[1] == "-";
    // Binary mode writes the line ends exactly as composed, so --crlf output is not altered on
    // platforms that translate text streams. "wb" also truncates an existing file.
    std::FILE* out = toStandardOutput ? stdout : std::fopen(std::string(positional[1]).c_str(), "wb");
    if (out == nullptr) {
        std::perror("mailbox-generator");
        return 1;
    }
    // setvbuf must come before the first write on the stream. The 4 MiB buffer lives until main
    // returns.
    std::vector<char> buffer(std::size_t{4} << 20);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    try {
        const GeneratedMailbox made = generateMailbox(out, options);
        // Standard output is left open. For a file, fclose writes out whatever is still buffered,
        // so its failure counts as a write failure too.
        if (!toStandardOutput && std::fclose(out) != 0)
            throw std::runtime_error("write failed");
        // The summary goes to standard error, so with "-" standard output carries the mailbox
        // alone.
        std::fprintf(stderr, "bytes=%llu lines=%llu messages=%llu date-lines=%llu\n",
                     static_cast<unsigned long long>(made.bytes), static_cast<unsigned long long>(made.lines),
                     static_cast<unsigned long long>(made.messages), static_cast<unsigned long long>(made.dateLines));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mailbox-generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
