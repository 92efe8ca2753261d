// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// A stretch of a header text as the window shows it.
struct DisplayPiece {
    std::string text; ///< UTF-8 where decoded; else the file's own bytes, shown as the platform shows 8-bit text
    bool decoded;     ///< whether the stretch was written as encoded words

    friend bool operator==(const DisplayPiece&, const DisplayPiece&) = default;
};

/// The text with its MIME encoded words (RFC 2047: "=?charset?B?...?=" and "=?charset?Q?...?=")
/// decoded and converted from their charset, for display only. Words that stand next to each
/// other with only white space between them are joined without it; a word that is malformed,
/// does not stand apart from its neighbours, or cannot be converted stays as it is.
std::vector<DisplayPiece> decodeEncodedWords(std::string_view text);

} // namespace shell
