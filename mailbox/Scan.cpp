// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scan.h"

#include "Ascii.h"
#include "Errors.h"
#include "LineSource.h"
#include "ProfileLock.h"
#include "Progress.h"

#include <string>

namespace mailbox {

namespace {

constexpr std::string_view kDateMarker = "date:";
constexpr std::string_view kSubjectMarker = "subject:";
constexpr std::string_view kBoundaryMarker = "boundary=\"";

// Every marker holds one of these bytes, so a line that holds neither changes nothing.
constexpr LineMarks kMarkerBytes{':', '=', LineMarks::Where::Anywhere};
static_assert(kDateMarker.find(kMarkerBytes.a) != std::string_view::npos &&
              kSubjectMarker.find(kMarkerBytes.a) != std::string_view::npos &&
              kBoundaryMarker.find(kMarkerBytes.b) != std::string_view::npos);

/// The bytes of line from index start, without its last `dropLast` bytes; empty where none remain.
std::string cut(std::string_view line, std::size_t start, std::size_t dropLast)
{
    if (start + dropLast >= line.size())
        return {};
    return std::string(line.substr(start, line.size() - start - dropLast));
}

/// Fills an empty subject or boundary from the line; the first non-empty value wins.
void recordHeaders(std::string_view line, TWiadomosc& entry)
{
    if (entry.granica.empty()) {
        // Everything after the opening quote except the line's last byte, taken as the closing quote.
        const std::size_t at = findLowered(line, kBoundaryMarker);
        if (at != std::string_view::npos)
            entry.granica = cut(line, at + kBoundaryMarker.size(), 1);
    }
    if (entry.temat.empty()) {
        // Everything after "subject:" and the one byte that follows it, normally a space.
        const std::size_t at = findLowered(line, kSubjectMarker);
        if (at != std::string_view::npos)
            entry.temat = cut(line, at + kSubjectMarker.size() + 1, 0);
    }
}

} // namespace

ScannedFile scan(const std::filesystem::path& mailboxPath, Controls& controls, Table& table)
{
    controls.clearItems();
    refuseWhileMailClientRuns(mailboxPath);
    LineSource lines(mailboxPath);
    PassProgress progress(controls, PassProgress::Pass::Scan, lines.count());
    std::int64_t last = -1; // index of the entry opened most recently
    bool overflow = false;
    std::string_view line;
    for (;;) {
        // Lines without a marker byte move only the line number, which shows at a repaint.
        progress.passed(lines.skipUnmarked(kMarkerBytes, progress.quietLines()));
        if (!lines.next(line))
            break;
        progress.read();
        if (startsWithLowered(line, kDateMarker)) {
            if (static_cast<std::size_t>(last + 1) == kMaxMessages) {
                overflow = true;
                break;
            }
            table[static_cast<std::size_t>(++last)] = TWiadomosc{std::string(line), {}, {}};
        }
        if (last >= 0)
            recordHeaders(line, table[static_cast<std::size_t>(last)]);
    }
    progress.finish();

    const auto found = static_cast<std::size_t>(last + 1);
    table[found].data = kEndMarker;
    for (std::size_t k = 0; k < found; ++k) {
        const TWiadomosc& entry = table[k];
        controls.addItem(entry.data + " " + entry.temat + " " + entry.granica);
    }
    controls.setCaption(Label::ilosc, std::to_string(found));
    if (overflow)
        throw tooManyMessages();
    return lines.scanned();
}

} // namespace mailbox
