// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/PreferenceReader.h"

#include <charconv>
#include <system_error>

namespace mailbox {

namespace {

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

} // namespace

bool PreferenceReader::next(std::string& name, std::string& value)
{
    for (;;) {
        const std::size_t call = text_.find("pref", at_);
        if (call == std::string_view::npos)
            return false;
        at_ = call + 4;
        skipSpace();
        if (!take('('))
            continue;
        skipSpace();
        if (!quoted(name))
            continue;
        skipSpace();
        if (!take(','))
            continue;
        skipSpace();
        if (quoted(value))
            return true;
        const std::size_t end = text_.find_first_of(") \t\r\n", at_);
        if (end == std::string_view::npos)
            return false;
        value = std::string(text_.substr(at_, end - at_));
        at_ = end;
        return true;
    }
}

void PreferenceReader::skipSpace()
{
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
        ++at_;
}

bool PreferenceReader::take(char wanted)
{
    if (at_ >= text_.size() || text_[at_] != wanted)
        return false;
    ++at_;
    return true;
}

std::uint32_t PreferenceReader::hex(std::size_t digits)
{
    std::uint32_t code = 0;
    if (at_ + digits > text_.size())
        return 0xFFFD;
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + digits, code, 16);
    if (error != std::errc() || end != text_.data() + at_ + digits)
        return 0xFFFD;
    at_ += digits;
    return code;
}

bool PreferenceReader::quoted(std::string& out)
{
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
        return false;
    const char quote = text_[at_++];
    out.clear();
    while (at_ < text_.size()) {
        const char c = text_[at_++];
        if (c == quote)
            return true;
        if (c != '\\' || at_ >= text_.size()) {
            out += c;
            continue;
        }
        const char escaped = text_[at_++];
        switch (escaped) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': appendUtf8(out, hex(2)); break;
        case 'u': {
            std::uint32_t code = hex(4);
            if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                at_ += 2;
                code = 0x10000 + ((code - 0xD800) << 10) + (hex(4) - 0xDC00);
            }
            appendUtf8(out, code);
            break;
        }
        default: out += escaped; break;
        }
    }
    return false;
}

} // namespace mailbox
