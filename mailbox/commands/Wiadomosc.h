// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace mailbox {

/// One message found by the scan; all three fields are bytes of the mailbox, never decoded,
/// and an empty string means "not set".
struct TWiadomosc {
    std::string data;    ///< "date": the whole line that opened the message
    std::string temat;   ///< "subject": the subject text cut from its subject line
    std::string granica; ///< "boundary": the MIME boundary, without its quotes
};

/// Room for 10,000 messages plus the end marker after the last one.
inline constexpr std::size_t kTableSize = 10001;
inline constexpr std::size_t kMaxMessages = kTableSize - 1;

/// Written into the entry after the last message found, so that the removal never
/// advances into an entry the latest scan did not fill.
inline constexpr std::string_view kEndMarker = "Date: But a very stupid one ##$$";

using Table = std::array<TWiadomosc, kTableSize>;

/// "messages": the program-wide table that the scan fills and the removal reads.
/// It lives from before the window exists until the program ends.
extern Table wiadomosci;

} // namespace mailbox
