// SPDX-License-Identifier: GPL-3.0-or-later
#include "MailDate.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::array<const char*, 7> kWeekdays{"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"}; // from 1970-01-01
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/// Local calendar fields of a date, computed without the C library's time zone state.
struct Civil {
    std::int64_t year;
    unsigned month; ///< 1 to 12
    unsigned day;
    unsigned hour, minute, second;
    unsigned weekday; ///< index into kWeekdays
};

// Shifts the UTC instant by the offset first, so every field, the weekday included, is the
// sender's wall-clock time. For example, utcSeconds 0 with offsetMinutes 60 gives Thursday
// 1970-01-01 01:00:00.
Civil civilOf(const MailDate& date)
{
    // The offset is widened to 64 bits before the multiplication.
    const std::int64_t local = date.utcSeconds + std::int64_t{date.offsetMinutes} * 60;
    std::int64_t days = local / 86400;
    std::int64_t secondOfDay = local % 86400;
    // C++ division truncates toward zero, so a moment before 1970 leaves a negative remainder.
    // Borrowing a day turns local -1 into day -1 at second 86399, which is 23:59:59 of the
    // previous day.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    Civil civil{};
    // The double modulo keeps the index in 0..6 for negative day counts: day -1 gives ((-1 % 7) +
    // 7) % 7 = 6, "Wed", the day before a Thursday.
    civil.weekday = static_cast<unsigned>(((days % 7) + 7) % 7);
    civil.hour = static_cast<unsigned>(secondOfDay / 3600);
    civil.minute = static_cast<unsigned>(secondOfDay / 60 % 60);
    civil.second = static_cast<unsigned>(secondOfDay % 60);

    // Howard Hinnant's days-to-civil algorithm.
    const std::int64_t z = days + 719468;
    // Floors the division for negative z, so dayOfEra stays inside one 146097-day, 400-year cycle.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    civil.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // The algorithm counts months from March, so shifted months 10 and 11 are January and
    // February. Those belong to the next calendar year, hence the +1 on the year below.
    civil.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    civil.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (civil.month <= 2 ? 1 : 0);
    return civil;
}

} // namespace

std::string MailDate::separatorText() const
{
    const Civil c = civilOf(*this);
    char text[40];
    // The day is zero-padded here but not in headerText.
    std::snprintf(text, sizeof text, "%s %s %02u %02u:%02u:%02u %lld", kWeekdays[c.weekday], kMonths[c.month - 1],
                  c.day, c.hour, c.minute, c.second, static_cast<long long>(c.year));
    return text;
}

std::string MailDate::headerText() const
{
    const Civil c = civilOf(*this);
    // Sign and magnitude are printed separately: 330 gives "+0530" and -300 gives "-0500".
    const int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    std::snprintf(text, sizeof text, "%s, %u %s %lld %02u:%02u:%02u %c%02d%02d", kWeekdays[c.weekday], c.day,
                  kMonths[c.month - 1], static_cast<long long>(c.year), c.hour, c.minute, c.second,
                  offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}
