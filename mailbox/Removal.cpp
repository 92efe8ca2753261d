// SPDX-License-Identifier: GPL-3.0-or-later
#include "Removal.h"

#include "BlockSizes.h"
#include "Errors.h"
#include "LineEquality.h"
#include "LineSource.h"
#include "MarkerSearch.h"
#include "Progress.h"
#include "SafeRewrite.h"
#include "Thunderbird.h"

#include <string>

namespace mailbox {

namespace {

constexpr std::string_view kAttachmentMarker = "name=";
constexpr std::string_view kMboxSeparator = "From ";
// A line's first piece holds the separator whole, where the line is that long.
static_assert(kReadBlock >= kMboxSeparator.size());

/// Where the pass stands in the mailbox's message and part structure.
struct PartState {
    bool checked = false;    ///< the current message's item is checked
    bool header = false;     ///< in a part header that has not named a file yet
    bool attachment = false; ///< the current part names a file
    bool body = false;       ///< in the body of the message or of the current part

    void leavePart() { header = attachment = body = false; }
    bool dropsLine() const { return checked && attachment && body; }
};

/// The delimiter lines of one message's boundary.
struct Delimiters {
    std::string open;  ///< "--" + boundary
    std::string close; ///< "--" + boundary + "--"

    explicit Delimiters(const std::string& boundary = {})
        : open(boundary.empty() ? std::string() : "--" + boundary),
          close(boundary.empty() ? std::string() : open + "--")
    {
    }
    bool empty() const { return open.empty(); }
};

/// The lines that can end a dropped attachment body: those beginning like a delimiter or like the
/// next message's date line, and the empty ones. Only a message with delimiters has attachments.
LineMarks bodyEndsOf(const Delimiters& delimiters, const Table& table, std::size_t nextEntry)
{
    if (delimiters.empty())
        return {};
    const std::string_view nextDate = nextEntry < kTableSize ? table[nextEntry].data : std::string_view();
    const char delimiterStart = delimiters.open.front();
    return {delimiterStart, nextDate.empty() ? delimiterStart : nextDate.front(), LineMarks::Where::FirstByteOrEmpty};
}

/// Stands in for the rewrite in a pass that only works out the size of the new content.
struct SizeCount {
    std::uintmax_t bytes = 0; ///< what the kept lines so far take with their breaks

    void write(std::string_view piece) { bytes += piece.size(); }
    void endLine() { bytes += kLineEnd.size(); }
};

/// The removal's rules over the whole mailbox: each line that stays goes to output.write, in
/// pieces as it is read, followed by output.endLine().
template <class Output> void removalPass(LineSource& lines, Controls& controls, const Table& table, Output& output)
{
    PassProgress progress(controls, PassProgress::Pass::Removal, lines.count());
    std::int64_t current = -1; // index of the current message's entry
    Delimiters delimiters;
    LineMarks bodyEnds{};
    PartState state;
    bool previousEmpty = false;
    LinePiece piece;
    for (;;) {
        // Lines of a dropped body change nothing up to a delimiter, the next message's date line,
        // or an empty line (which an mbox separator may follow): those go unwritten in bulk.
        if (state.dropsLine() && !previousEmpty)
            progress.passed(lines.skipUnmarked(bodyEnds, progress.quietLines()));
        if (!lines.next(piece))
            break;
        progress.read();

        // What decides the line's fate is gathered as its pieces pass: whether it equals the next
        // date line or a delimiter, and whether a part header names a file.
        const auto nextEntry = static_cast<std::size_t>(current + 1);
        const std::string* const nextDate = nextEntry < kTableSize ? &table[nextEntry].data : nullptr;
        LineEquality date(nextDate ? std::string_view(*nextDate) : std::string_view());
        LineEquality open(delimiters.open);
        LineEquality close(delimiters.close);
        MarkerSearch attachmentName(kAttachmentMarker);
        const bool looksForName = state.header && !delimiters.empty();
        // An mbox separator ends whatever part an unclosed attachment left open, so that the
        // next message's separator and leading headers are kept.
        const bool separator = previousEmpty && piece.bytes.starts_with(kMboxSeparator);
        // Only a kept line can change the state, except by ending a dropped body; so every line
        // but those of a dropped body is written as it comes. A line of a dropped body is kept
        // only where it equals the next date line or a delimiter, and is then written as that text.
        const bool streams = !state.dropsLine() || separator;
        std::uintmax_t length = 0;
        for (;;) {
            date.add(piece.bytes);
            open.add(piece.bytes);
            close.add(piece.bytes);
            if (looksForName)
                attachmentName.add(piece.bytes, piece.last);
            if (streams)
                output.write(piece.bytes);
            length += piece.bytes.size();
            if (piece.last)
                break;
            lines.next(piece);
        }

        std::string_view keptAs; // the text the line equals, where that changes the state
        if (nextDate != nullptr && date.equal()) {
            keptAs = *nextDate;
            ++current;
            state.leavePart();
            if (current >= controls.itemCount()) {
                progress.show();
                throw listIndexOutOfBounds(current);
            }
            state.checked = controls.isChecked(current);
            // A date line never equals the new boundary's delimiters, which begin with "--".
            delimiters = Delimiters(table[nextEntry].granica);
            bodyEnds = bodyEndsOf(delimiters, table, nextEntry + 1);
        } else if (!delimiters.empty()) {
            if (close.equal()) {
                keptAs = delimiters.close;
                state.leavePart();
            }
            if (state.header && attachmentName.found()) {
                state.header = false;
                state.attachment = true;
            }
            if (open.equal()) {
                keptAs = delimiters.open;
                state.leavePart();
                state.header = true;
            }
        }
        if (separator)
            state.leavePart();

        if (!streams && !state.dropsLine())
            output.write(keptAs);
        if (streams || !state.dropsLine())
            output.endLine();

        if (length == 0) {
            state.header = false;
            state.body = true;
        }
        previousEmpty = length == 0;
    }
    progress.finish();
}

} // namespace

void removeAttachments(const std::filesystem::path& mailboxPath, Controls& controls, const Table& table,
                       const ScannedFile& scanned)
{
    refuseWhileMailClientRuns(mailboxPath);
    LineSource lines(mailboxPath, scanned, controls);
    controls.setCaption(Label::z, std::to_string(lines.count()));

    // Every line may gain a byte when its break becomes CR LF. Where even that does not fit, a
    // pass that writes nothing finds the exact size, as removing attachments is what frees a full disk.
    std::uintmax_t newSize = lines.identity().size + static_cast<std::uintmax_t>(lines.count());
    if (!hasRoomFor(mailboxPath, newSize)) {
        SizeCount size;
        removalPass(lines, controls, table, size);
        newSize = size.bytes;
        if (!hasRoomFor(mailboxPath, newSize))
            throw notEnoughSpace(mailboxPath);
        lines.restart();
    }
    SafeRewrite output(mailboxPath, lines.identity(), newSize, systemFileCalls(), controls);
    removalPass(lines, controls, table, output);
    // With every line kept and the size unchanged, every break was CR LF already: the bytes are
    // the same, and so is Thunderbird's summary of them.
    if (output.size() == lines.identity().size && output.lines() != lines.count()) {
        if (const auto modifiedNs = summaryRedating(mailboxPath, lines.identity().modifiedNs))
            output.dateAt(*modifiedNs);
    }
    // A mail client started while the pass ran must not have the file replaced under it.
    output.commit(lines.file(), [&] { refuseWhileMailClientRuns(mailboxPath); });
}

} // namespace mailbox
