// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scan.h"

#include "Ascii.h"
#include "Errors.h"
#include "LineSource.h"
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

void scan(const std::filesystem::path& mailboxPath, Controls& controls, Table& table)
{
    controls.clearItems();
    LineSource lines(mailboxPath);
    const std::int64_t lineCount = lines.count();

    auto showProgress = [&](std::int64_t lineNumber) {
        controls.setPosition(progressPosition(lineNumber, lineCount));
        controls.setCaption(Label::procent, std::to_string(controls.position()) + "%");
    };

    RepaintCadence cadence(lineCount);
    std::int64_t last = -1; // index of the entry opened most recently
    std::int64_t lineNumber = 0;
    bool overflow = false;
    std::string_view line;
    for (;;) {
        // Lines without a marker byte move only the line number, which shows at a repaint.
        const std::int64_t skipped = lines.skipUnmarked(kMarkerBytes, cadence.quietLines());
        lineNumber += skipped;
        cadence.pass(skipped);
        if (!lines.next(line))
            break;
        ++lineNumber;
        // Labels show their text only when painted, so the texts are set where a paint follows.
        if (cadence.due()) {
            showProgress(lineNumber);
            controls.repaint(Control::ProgressBar1);
            controls.repaint(Control::procent);
        }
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
    if (lineNumber > 0)
        showProgress(lineNumber);

    const auto found = static_cast<std::size_t>(last + 1);
    table[found].data = kEndMarker;
    for (std::size_t k = 0; k < found; ++k) {
        const TWiadomosc& entry = table[k];
        controls.addItem(entry.data + " " + entry.temat + " " + entry.granica);
    }
    controls.setCaption(Label::ilosc, std::to_string(found));
    if (overflow)
        throw tooManyMessages();
}

} // namespace mailbox
