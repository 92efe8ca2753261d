#pragma once

#include <cstddef>
#include <string_view>

namespace mailbox {

/// Lowers the ASCII letters A to Z only; every other byte stays as it is.
constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether lower(line) begins with the lower-case text.
bool startsWithLowered(std::string_view line, std::string_view lowerText);

/// The index of the first occurrence of the lower-case text in lower(line), or npos.
/// The text must end in a byte that is not a letter: the search anchors on that byte.
std::size_t findLowered(std::string_view line, std::string_view lowerText);

} // namespace mailbox
