// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/lines/MarkerSearch.h"

#include "mailbox/base/Ascii.h"

#include <algorithm>

namespace mailbox {

MarkerSearch::MarkerSearch(std::string_view lowerMarker, bool keepsRest, std::size_t skip)
    : marker_(lowerMarker), keepsRest_(keepsRest), skipLeft_(skip)
{
}

void MarkerSearch::add(std::string_view piece, bool last)
{
    if (found_) {
        keep(piece);
        return;
    }
    const std::size_t straddle = marker_.size() - 1; // the most bytes of a marker that one side can hold
    if (!tail_.empty()) {
        // An occurrence that began in the pieces before.
        const std::size_t fromTail = tail_.size();
        // The tail holds fewer bytes than the marker, so straddle more bytes cover any occurrence
        // that begins in it. For marker "from:", tail "fr" and piece "om: x", the tail becomes
        // "from: ", which matches at 0; the kept rest is piece.substr(0 + 5 - 2), which is " x".
        tail_.append(piece.substr(0, straddle));
        const std::size_t at = findLowered(tail_, marker_);
        if (at != std::string_view::npos) {
            found_ = true;
            keep(piece.substr(at + marker_.size() - fromTail));
            return;
        }
        // No match here: the appended bytes go again, and the piece is searched on its own next.
        tail_.erase(fromTail);
    }
    const std::size_t at = findLowered(piece, marker_);
    if (at != std::string_view::npos) {
        found_ = true;
        keep(piece.substr(at + marker_.size()));
        return;
    }
    // The line's last piece: no later piece can finish an occurrence.
    if (last)
        return;
    // Keeps at most straddle bytes: the piece's last ones, or the old tail and a short piece,
    // trimmed from the front.
    if (piece.size() >= straddle)
        tail_.assign(piece.substr(piece.size() - straddle));
    else
        tail_.append(piece).erase(0, tail_.size() > straddle ? tail_.size() - straddle : 0);
}

void MarkerSearch::keep(std::string_view after)
{
    if (!keepsRest_)
        return;
    // The skipped bytes may span pieces: skipLeft_ counts down across calls.
    const std::size_t skipped = std::min(skipLeft_, after.size());
    skipLeft_ -= skipped;
    rest_.append(after.substr(skipped));
}

std::string MarkerSearch::rest(std::size_t dropLast) const
{
    // dropLast equal to or above the size gives an empty string.
    return rest_.size() > dropLast ? rest_.substr(0, rest_.size() - dropLast) : std::string();
}

} // namespace mailbox
