// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/Ascii.h"

#include <cassert>
#include <cstring>

namespace mailbox {

// Anchors on the text's last byte, which lowering never changes, and compares the bytes before it
// lowered. The anchor starts at the text's length minus one, so the compared span never starts
// before the line. For "name=" in "Content NAME=x", memchr finds "=" at 12, and "NAME" at 8
// matches, so 8 is returned.
std::size_t findLowered(std::string_view line, std::string_view lowerText)
{
    assert(!lowerText.empty() && !(lowerText.back() >= 'a' && lowerText.back() <= 'z'));
    const std::size_t before = lowerText.size() - 1;
    // A line no longer than the text minus its last byte cannot hold it.
    if (line.size() <= before)
        return std::string_view::npos;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* anchor = begin + before;
    while (anchor < end) {
        anchor =
            static_cast<const char*>(std::memchr(anchor, lowerText.back(), static_cast<std::size_t>(end - anchor)));
        if (anchor == nullptr)
            return std::string_view::npos;
        if (equalsLowered(anchor - before, lowerText.substr(0, before)))
            return static_cast<std::size_t>(anchor - before - begin);
        ++anchor;
    }
    return std::string_view::npos;
}

} // namespace mailbox
