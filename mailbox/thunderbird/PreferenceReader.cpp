// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/PreferenceReader.h"

#include <cstdint>

namespace mailbox {

// The rules are those of Mozilla's preference parser for a user's files: only user_pref, a
// string in either quote with the escapes \" \' \\ \n \r \xNN (a raw byte) and \uNNNN (UTF-16,
// written as UTF-8; a surrogate only in a pair), a whole number within 32 bits with its sign,
// true or false. A NUL byte ends the file.

namespace {

// Only letters and '_' count, so digits end a word: "a1" is read as the word "a" and then the
// number 1.
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// '\0' is included because peek() gives it at the end, so a skip to the line's end also stops at
// the end of the text.
bool isLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}

// Encodes one code point of at most 0x10FFFF as UTF-8; for example, 0xE9 gives 0xC0|(0xE9>>6) =
// 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Compares the top six bits: 0xDBFF & 0xFC00 is 0xD800, so 0xDBFF is a high surrogate.
bool isSurrogate(std::uint16_t unit, std::uint16_t kind)
{
    return (unit & 0xFC00) == kind;
}

constexpr std::uint16_t kHighSurrogate = 0xD800;
constexpr std::uint16_t kLowSurrogate = 0xDC00;

} // namespace

// Cutting the text at its first NUL means peek() returns '\0' only past the end, so every check
// for '\0' below is a check for the end of the text.
PreferenceReader::PreferenceReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

// When a definition fails on the ';' itself, the skipping loop does not advance, so the next
// attempt starts right after that ';'.
bool PreferenceReader::next(std::string& name, std::string& value)
{
    for (;;) {
        Token token = nextToken();
        if (token.kind == Kind::end)
            return false;
        if (definition(token, name, value))
            return true;
        while (token.kind != Kind::end && !(token.kind == Kind::punctuation && token.text == ";"))
            token = nextToken();
    }
}

// The grammar is user_pref ( string , value ) ;. Each token read is stored back into token, so on
// failure the caller holds the token that broke it.
bool PreferenceReader::definition(Token& token, std::string& name, std::string& value)
{
    const auto is = [](const Token& t, Kind kind, std::string_view text) { return t.kind == kind && t.text == text; };
    if (!is(token, Kind::word, "user_pref") || !is(token = nextToken(), Kind::punctuation, "("))
        return false;
    if ((token = nextToken()).kind != Kind::string)
        return false;
    name = token.text;
    if (!is(token = nextToken(), Kind::punctuation, ",") || !valueFrom(token = nextToken(), value))
        return false;
    return is(token = nextToken(), Kind::punctuation, ")") && is(token = nextToken(), Kind::punctuation, ";");
}

// A sign is its own token, so spaces may stand between it and the digits.
bool PreferenceReader::valueFrom(Token& token, std::string& value)
{
    if (token.kind == Kind::string || (token.kind == Kind::word && (token.text == "true" || token.text == "false"))) {
        value = token.text;
        return true;
    }
    const bool negative = token.kind == Kind::punctuation && token.text == "-";
    if (negative || (token.kind == Kind::punctuation && token.text == "+"))
        token = nextToken();
    // A '-' allows one more than a '+' or no sign: "-2147483648" has number 2147483648, which
    // equals largest, so it gives "-2147483648".
    const std::int64_t largest = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
    if (token.kind != Kind::number || token.number > largest)
        return false;
    value = std::to_string(negative ? -std::int64_t{token.number} : std::int64_t{token.number});
    return true;
}

// Words and numbers are left unread here for word() and number() to consume whole; every other
// character is consumed before the switch.
PreferenceReader::Token PreferenceReader::nextToken()
{
    for (;;) {
        const char c = peek();
        if (c == '\0')
            return {Kind::end, {}};
        if (isWordChar(c))
            return word();
        if (isDigit(c))
            return number();
        ++at_;
        switch (c) {
        case ' ': case '\t': case '\v': case '\f': case '\n': case '\r':
            continue;
        case '(': case ')': case '+': case ',': case '-': case ';':
            return {Kind::punctuation, std::string(1, c)};
        case '"': case '\'':
            return quoted(c);
        case '#':
            while (!isLineEnd(peek()))
                ++at_;
            continue;
        case '/':
            if (peek() == '/') {
                while (!isLineEnd(peek()))
                    ++at_;
                continue;
            }
            if (peek() == '*') {
                const std::size_t close = text_.find("*/", at_ + 1);
                at_ = close == std::string_view::npos ? text_.size() : close + 2;
                if (close == std::string_view::npos)
                    return {Kind::fault, {}};
                continue;
            }
            // A lone '/' takes the character after it along, a line's end excepted.
            if (!isLineEnd(peek()))
                ++at_;
            return {Kind::fault, {}};
        default:
            return {Kind::fault, {}};
        }
    }
}

PreferenceReader::Token PreferenceReader::word()
{
    const std::size_t start = at_;
    while (isWordChar(peek()))
        ++at_;
    return {Kind::word, std::string(text_.substr(start, at_ - start))};
}

// The overflow flag latches, so it stays set even if many more digits wrap the 64-bit value. All
// the digits are consumed either way.
PreferenceReader::Token PreferenceReader::number()
{
    const std::size_t start = at_;
    std::uint64_t value = 0;
    bool overflow = false;
    while (isDigit(peek())) {
        value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
        overflow = overflow || value > UINT32_MAX;
    }
    // "123foo" is no number; what follows the digits is read anew.
    if (overflow || isWordChar(peek()))
        return {Kind::fault, {}};
    return {Kind::number, std::string(text_.substr(start, at_ - start)), static_cast<std::uint32_t>(value)};
}

// Stops at the first character that is not a hex digit and leaves it unread; digits before it stay
// consumed, so "\x4g" consumes the 4 and 'g' becomes a plain character.
std::optional<std::uint16_t> PreferenceReader::hexDigits(int count)
{
    std::uint16_t value = 0;
    for (int digit = 0; digit < count; ++digit) {
        const char c = peek();
        int nibble = -1;
        if (isDigit(c))
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        if (nibble < 0)
            return std::nullopt;
        ++at_;
        value = static_cast<std::uint16_t>(value << 4 | nibble);
    }
    return value;
}

// A string with a fault in it is still read to its closing quote, and is then a fault.
PreferenceReader::Token PreferenceReader::quoted(char quote)
{
    std::string out;
    bool fault = false;
    for (;;) {
        const char c = peek();
        // Reaching the end before the closing quote is a fault; a raw newline inside the quotes is
        // kept as a byte.
        if (c == '\0')
            return {Kind::fault, {}};
        ++at_;
        if (c == quote)
            break;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash just before a line's end leaves that character unread. It falls to the
        // default fault and is then read as a plain character.
        const char escaped = peek();
        if (!isLineEnd(escaped))
            ++at_;
        switch (escaped) {
        case '"': case '\'': case '\\': out += escaped; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            const auto byte = hexDigits(2);
            // \x00 is a fault, so no escape can put a NUL into a value.
            if (byte && *byte != 0)
                out += static_cast<char>(*byte);
            else
                fault = true;
            break;
        }
        case 'u': {
            const auto unit = hexDigits(4);
            if (!unit || *unit == 0 || isSurrogate(*unit, kLowSurrogate)) {
                fault = true;
            } else if (!isSurrogate(*unit, kHighSurrogate)) {
                appendUtf8(out, *unit);
            } else {
                std::optional<std::uint16_t> low;
                if (peek() == '\\') {
                    ++at_;
                    if (peek() == 'u') {
                        ++at_;
                        low = hexDigits(4);
                    }
                }
                if (low && isSurrogate(*low, kLowSurrogate))
                    appendUtf8(out, 0x10000 + (std::uint32_t{*unit} - kHighSurrogate) * 0x400 + (*low - kLowSurrogate));
                else
                    fault = true;
            }
            break;
        }
        default: fault = true; break;
        }
    }
    // The decoded bytes of a faulty string are dropped, so next() skips the whole definition.
    return fault ? Token{Kind::fault, {}} : Token{Kind::string, std::move(out)};
}

} // namespace mailbox
