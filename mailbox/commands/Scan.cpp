// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Scan.h"

#include "mailbox/base/Ascii.h"
#include "mailbox/base/Errors.h"
#include "mailbox/base/MailboxFile.h"
#include "mailbox/commands/Progress.h"
#include "mailbox/lines/BlockSizes.h"
#include "mailbox/lines/LineSource.h"
#include "mailbox/lines/MarkerSearch.h"
#include "mailbox/thunderbird/ServerCache.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <optional>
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
// A line's first piece holds the date marker whole, where the line is that long.
static_assert(kReadBlock >= kDateMarker.size());

/// The subject and boundary cut from one line, as its pieces come: the first non-empty value
/// of each wins, so a field already set is not looked for.
class HeaderCuts {
public:
    explicit HeaderCuts(const TWiadomosc& entry)
        : boundary_(entry.granica.empty() ? std::optional<MarkerSearch>(std::in_place, kBoundaryMarker, true)
                                          : std::nullopt),
          subject_(entry.temat.empty() ? std::optional<MarkerSearch>(std::in_place, kSubjectMarker, true, 1)
                                       : std::nullopt)
    {
    }

    void add(const LinePiece& piece)
    {
        if (boundary_)
            boundary_->add(piece.bytes, piece.last);
        if (subject_)
            subject_->add(piece.bytes, piece.last);
    }

    /// At the line's end. The boundary is everything after the opening quote except the line's
    /// last byte, taken as the closing quote; the subject everything after "subject:" and the one
    /// byte that follows it, normally a space.
    void record(TWiadomosc& entry) const
    {
        if (boundary_ && boundary_->found())
            entry.granica = boundary_->rest(1);
        if (subject_ && subject_->found())
            entry.temat = subject_->rest(0);
    }

private:
    std::optional<MarkerSearch> boundary_;
    std::optional<MarkerSearch> subject_;
};

} // namespace

ScannedFile scan(const std::filesystem::path& mailboxPath, Controls& controls, Table& table)
{
    controls.clearItems();
    const MailboxFile mailbox = locateMailbox(mailboxPath);
    refuseServerCache(mailbox);
    refuseWhileMailClientRuns(mailbox);
    InputFile file(mailbox);
    LineSource lines(file, {}, controls);
    PassProgress progress(controls, PassProgress::Pass::Scan, lines.count());
    std::int64_t last = -1; // index of the entry opened most recently
    bool overflow = false;
    LinePiece piece;
    for (;;) {
        // Lines without a marker byte move only the line number, which shows at a repaint.
        progress.passed(lines.skipUnmarked(kMarkerBytes, progress.quietLines()));
        if (!lines.next(piece))
            break;
        progress.read();
        const bool opens = startsWithLowered(piece.bytes, kDateMarker);
        if (opens) {
            if (static_cast<std::size_t>(last + 1) == kMaxMessages) {
                overflow = true;
                break;
            }
            table[static_cast<std::size_t>(++last)] = TWiadomosc{};
        }
        if (last < 0) {
            while (!piece.last)
                lines.next(piece);
            continue;
        }
        TWiadomosc& entry = table[static_cast<std::size_t>(last)];
        HeaderCuts cuts(entry);
        for (;;) {
            if (opens)
                entry.data.append(piece.bytes);
            cuts.add(piece);
            if (piece.last)
                break;
            lines.next(piece);
        }
        cuts.record(entry);
    }
    progress.finish();

    const auto found = static_cast<std::size_t>(last + 1);
    table[found].data = kEndMarker;
    for (std::size_t k = 0; k < found; ++k) {
        const TWiadomosc& entry = table[k];
        controls.addItem(entry.data + " " + entry.temat + " " + entry.granica);
        // A list box can take milliseconds an item (5 ms under Wine): 10,000 take long.
        controls.heartbeat();
    }
    controls.setCaption(Label::ilosc, std::to_string(found));
    if (overflow)
        throw tooManyMessages(kMaxMessages);
    return lines.scanned();
}

} // namespace mailbox
