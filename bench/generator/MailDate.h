// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

/// A moment as a mail client writes it, in the sender's local time.
struct MailDate {
    std::int64_t utcSeconds = 0; ///< since 1970-01-01 00:00:00 UTC
    int offsetMinutes = 0;       ///< the sender's offset from UTC

    /// "Mon Jan 01 10:00:00 2007", as Thunderbird writes it after "From - ".
    std::string separatorText() const;
    /// "Mon, 1 Jan 2007 10:00:00 +0100", as the Date header carries it.
    std::string headerText() const;
};
