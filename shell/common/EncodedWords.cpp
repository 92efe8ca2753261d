// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncodedWords.h"

#include "Charset.h"
#include "mailbox/base/Ascii.h"

#include <algorithm>
#include <optional>

namespace shell {

namespace {

/// One well-formed encoded word of the text.
struct EncodedWord {
    std::size_t begin;   ///< where its "=?" stands in the text
    std::size_t end;     ///< just past its "?="
    std::string charset; ///< as the word names it, without an RFC 2231 language
    std::string bytes;   ///< its text with the B or Q encoding undone, still in the charset
    bool converted = false;
};

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The characters that RFC 2047 leaves out of a charset name: white space, controls and specials.
bool isTokenChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && std::string_view("()<>@,;:\"/[]?.=").find(c) == std::string_view::npos;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> decodeQ(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            bytes += ' ';
        } else if (text[i] != '=') {
            bytes += text[i];
        } else {
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return bytes;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Padding may be left out, as some mailers do; a lone sixth of a byte cannot be.
std::optional<std::string> decodeB(std::string_view text)
{
    const std::size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
    if (padding > 2 || (padding > 0 && text.size() % 4 != 0))
        return std::nullopt;
    text.remove_suffix(padding);
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string bytes;
    unsigned bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        const int value = base64Value(c);
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>((bits >> bitCount) & 0xFFu);
        }
    }
    return bytes;
}

/// The encoded word that begins at begin, if one does: "=?" charset "?" B or Q "?" text "?=".
std::optional<EncodedWord> parseWord(std::string_view text, std::size_t begin)
{
    if (text.substr(begin, 2) != "=?")
        return std::nullopt;
    const std::size_t charsetEnd = text.find('?', begin + 2);
    if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?')
        return std::nullopt;
    std::string_view charset = text.substr(begin + 2, charsetEnd - begin - 2);
    for (const char c : charset) {
        if (!isTokenChar(c) && c != '*')
            return std::nullopt;
    }
    charset = charset.substr(0, charset.find('*'));
    const std::size_t textBegin = charsetEnd + 3;
    const std::size_t textEnd = text.find('?', textBegin);
    if (charset.empty() || textEnd == std::string_view::npos || textEnd == textBegin || textEnd + 1 >= text.size() ||
        text[textEnd + 1] != '=')
        return std::nullopt;
    const std::string_view encoded = text.substr(textBegin, textEnd - textBegin);
    for (const char c : encoded) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return std::nullopt;
    }
    std::optional<std::string> bytes;
    switch (text[charsetEnd + 1]) {
    case 'B':
    case 'b':
        bytes = decodeB(encoded);
        break;
    case 'Q':
    case 'q':
        bytes = decodeQ(encoded);
        break;
    default:
        break;
    }
    if (!bytes)
        return std::nullopt;
    return EncodedWord{begin, textEnd + 2, std::string(charset), std::move(*bytes)};
}

bool sameCharset(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return mailbox::lowerAscii(x) == mailbox::lowerAscii(y); });
}

/// The well-formed words of the text that stand apart: at its start or after white space, and at
/// its end or before white space.
std::vector<EncodedWord> findWords(std::string_view text)
{
    std::vector<EncodedWord> words;
    for (std::size_t at = text.find("=?"); at != std::string_view::npos; at = text.find("=?", at + 1)) {
        if (at > 0 && !isWhiteSpace(text[at - 1]))
            continue;
        std::optional<EncodedWord> word = parseWord(text, at);
        if (word && (word->end == text.size() || isWhiteSpace(text[word->end]))) {
            at = word->end - 1;
            words.push_back(std::move(*word));
        }
    }
    return words;
}

bool onlyWhiteSpace(std::string_view text)
{
    for (const char c : text) {
        if (!isWhiteSpace(c))
            return false;
    }
    return true;
}

void append(std::vector<DisplayPiece>& pieces, std::string_view text, bool decoded)
{
    if (text.empty())
        return;
    if (!pieces.empty() && pieces.back().decoded == decoded)
        pieces.back().text += text;
    else
        pieces.push_back(DisplayPiece{std::string(text), decoded});
}

} // namespace

std::vector<DisplayPiece> decodeEncodedWords(std::string_view text)
{
    std::vector<EncodedWord> words = findWords(text);
    // Neighbouring words of one charset are converted together, as a character's bytes may be split
    // between them; the run's text goes with its first word.
    std::vector<std::string> converted(words.size());
    for (std::size_t first = 0; first < words.size();) {
        std::size_t last = first;
        std::string bytes = words[first].bytes;
        while (last + 1 < words.size() && sameCharset(words[last + 1].charset, words[first].charset) &&
               onlyWhiteSpace(text.substr(words[last].end, words[last + 1].begin - words[last].end))) {
            ++last;
            bytes += words[last].bytes;
        }
        if (std::optional<std::string> utf8 = convertToUtf8(bytes, words[first].charset)) {
            converted[first] = std::move(*utf8);
            for (std::size_t i = first; i <= last; ++i)
                words[i].converted = true;
        }
        first = last + 1;
    }

    std::vector<DisplayPiece> pieces;
    std::size_t rawBegin = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!words[i].converted)
            continue;
        const bool joined =
            i > 0 && words[i - 1].converted && onlyWhiteSpace(text.substr(rawBegin, words[i].begin - rawBegin));
        if (!joined)
            append(pieces, text.substr(rawBegin, words[i].begin - rawBegin), false);
        append(pieces, converted[i], true);
        rawBegin = words[i].end;
    }
    append(pieces, text.substr(rawBegin), false);
    return pieces;
}

} // namespace shell
