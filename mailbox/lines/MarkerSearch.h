// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mailbox {

/// Finds the first occurrence of a marker, in any letter case, in a line that arrives in pieces,
/// also where it straddles two pieces; keeps only the marker's last bytes from one piece to the
/// next and, where asked, what follows the marker.
class MarkerSearch {
public:
    /// The marker in lower case, ending in a byte that is not a letter. With keepsRest, the bytes
    /// after the marker and `skip` more are kept, to the end of the line.
    explicit MarkerSearch(std::string_view lowerMarker, bool keepsRest = false, std::size_t skip = 0);

    /// The line's next piece; `last` where it ends the line, which spares keeping its tail.
    void add(std::string_view piece, bool last);
    bool found() const { return found_; }
    /// What followed the marker and the skipped bytes, less the line's last `dropLast` bytes;
    /// empty where nothing remains.
    std::string rest(std::size_t dropLast) const;

private:
    void keep(std::string_view after);

    std::string_view marker_;
    bool keepsRest_;
    std::size_t skipLeft_;
    bool found_ = false;
    std::string tail_; ///< until found: the line's last bytes so far, fewer than the marker's
    std::string rest_;
};

} // namespace mailbox
