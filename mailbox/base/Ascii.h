// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace mailbox {

/// Lowers the ASCII letters A to Z only; every other byte stays as it is.
constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether lower(bytes) equals the lower-case text; bytes holds at least its length.
inline bool equalsLowered(const char* bytes, std::string_view lowerText)
{
    for (std::size_t i = 0; i < lowerText.size(); ++i)
        if (lowerAscii(bytes[i]) != lowerText[i])
            return false;
    return true;
}

/// Whether lower(line) begins with the lower-case text.
inline bool startsWithLowered(std::string_view line, std::string_view lowerText)
{
    return line.size() >= lowerText.size() && equalsLowered(line.data(), lowerText);
}

/// The index of the first occurrence of the lower-case text in lower(line), or npos.
/// The text must end in a byte that is not a letter: the search anchors on that byte.
std::size_t findLowered(std::string_view line, std::string_view lowerText);

} // namespace mailbox
