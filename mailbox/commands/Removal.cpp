// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Removal.h"

#include "mailbox/base/Errors.h"
#include "mailbox/base/MailboxFile.h"
#include "mailbox/commands/LineFacts.h"
#include "mailbox/commands/Progress.h"
#include "mailbox/commands/RemovalRule.h"
#include "mailbox/lines/LineSource.h"
#include "mailbox/rewrite/Rewritable.h"
#include "mailbox/rewrite/SafeRewrite.h"
#include "mailbox/thunderbird/ServerCache.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <string>

namespace mailbox {

namespace {

/// The current message's entry, and the texts that its lines are held against.
class MessageCursor {
public:
    explicit MessageCursor(const Table& table) : table_(table) { aim(); }

    const MarkerTexts& texts() const { return texts_; }
    /// The lines that can end a dropped attachment body: those beginning like a delimiter or
    /// like the next date line, and the empty ones.
    const LineMarks& bodyEnds() const { return bodyEnds_; }

    /// Moves to the next entry and returns whether its item is checked; throws
    /// listIndexOutOfBounds, after showing the progress, where the list had no item for it.
    bool enter(const Marks& marks, PassProgress& progress)
    {
        ++current_;
        if (current_ >= marks.items) {
            progress.show();
            throw listIndexOutOfBounds(current_);
        }
        aim();
        return marks.isChecked(current_);
    }

private:
    /// Aims at the lines of entry current_: its delimiters and the next entry's date line.
    void aim()
    {
        static const std::string noBoundary;
        const std::string& boundary = current_ >= 0 ? table_[static_cast<std::size_t>(current_)].granica : noBoundary;
        open_ = boundary.empty() ? std::string() : "--" + boundary;
        close_ = boundary.empty() ? std::string() : open_ + "--";
        const auto next = static_cast<std::size_t>(current_ + 1);
        texts_ = {next < kTableSize ? std::optional<std::string_view>(table_[next].data) : std::nullopt, open_, close_};
        const std::string_view nextDate = texts_.nextDate.value_or(std::string_view());
        bodyEnds_ = {'-', nextDate.empty() ? '-' : nextDate.front(), LineMarks::Where::FirstByteOrEmpty};
    }

    const Table& table_;
    std::int64_t current_ = -1;
    std::string open_;
    std::string close_;
    MarkerTexts texts_;
    LineMarks bodyEnds_{};
};

/// Stands in for the rewrite in a pass that only works out the size of the new content.
struct SizeCount {
    std::uintmax_t bytes = 0; ///< what the kept lines so far take with their breaks

    void write(std::string_view piece) { bytes += piece.size(); }
    void endLine() { bytes += kLineEnd.size(); }
};

/// The removal's rules over the whole mailbox: each line that stays goes to output.write, in
/// pieces as it is read, followed by output.endLine().
template <class Output>
void removalPass(LineSource& lines, Controls& controls, const Table& table, const Marks& marks, Output& output)
{
    PassProgress progress(controls, PassProgress::Pass::Removal, lines.count());
    MessageCursor messages(table);
    RemovalState state;
    LinePiece piece;
    for (;;) {
        if (dropsPlainLines(state))
            progress.passed(lines.skipUnmarked(messages.bodyEnds(), progress.quietLines()));
        if (!lines.next(piece))
            break;
        progress.read();

        // A line kept whatever follows is written as it passes; any other is kept, if at all, as
        // the marker text it equals.
        LineFactsGatherer line(messages.texts(), state.part == Part::header);
        bool streams = false;
        for (;;) {
            line.add(piece);
            if (piece.first)
                streams = keptFromTheStart(state, line.fromLine());
            if (streams)
                output.write(piece.bytes);
            if (piece.last)
                break;
            lines.next(piece);
        }
        LineFacts facts = line.facts();
        const std::string_view equalText = messages.texts().text(facts.equals); // before enter() moves them on
        if (facts.equals == Equals::nextDate)
            facts.checkedMessage = messages.enter(marks, progress);
        const RemovalStep step = removalStep(state, facts);
        if (step.kept) {
            if (!streams)
                output.write(equalText);
            output.endLine();
        }
        state = step.next;
    }
    progress.finish();
}

} // namespace

void removeAttachments(const std::filesystem::path& mailboxPath, Controls& controls, const Table& table,
                       const Marks& marks, const ScannedFile& scanned)
{
    const MailboxFile mailbox = locateMailbox(mailboxPath);
    refuseServerCache(mailbox);
    refuseWhileMailClientRuns(mailbox);
    InputFile file(mailbox);
    // What the file and its folder alone refuse comes before a byte of the mailbox is read.
    checkRewritable(mailbox);
    LineSource lines(file, scanned, controls);
    controls.setCaption(Label::z, std::to_string(lines.count()));

    // Every line may gain a byte when its break becomes CR LF. Where even that does not fit, a
    // pass that writes nothing finds the exact size, as removing attachments is what frees a full disk.
    std::uintmax_t newSize = lines.identity().size + static_cast<std::uintmax_t>(lines.count());
    if (!hasRoomFor(mailbox, newSize)) {
        SizeCount size;
        removalPass(lines, controls, table, marks, size);
        newSize = size.bytes;
        if (!hasRoomFor(mailbox, newSize))
            throw notEnoughSpace(mailbox.given);
        lines.restart();
    }
    SafeRewrite output(mailbox, lines.identity(), newSize, systemFileCalls(), controls);
    removalPass(lines, controls, table, marks, output);
    // With every line kept and the size unchanged, every break was CR LF already: the bytes are
    // the same, and so is Thunderbird's summary of them.
    if (output.size() == lines.identity().size && output.lines() != lines.count()) {
        if (const auto modifiedNs = summaryRedating(mailbox, lines.identity().modifiedNs))
            output.dateAt(*modifiedNs);
    }
    // A mail client started while the pass ran must not have the file replaced under it.
    output.commit(file, [&] { refuseWhileMailClientRuns(mailbox); });
}

} // namespace mailbox
