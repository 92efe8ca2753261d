#include "Removal.h"

#include "Ascii.h"
#include "Errors.h"
#include "LineSource.h"
#include "Progress.h"
#include "SafeRewrite.h"

#include <string>

namespace mailbox {

namespace {

constexpr std::string_view kAttachmentMarker = "name=";
constexpr std::string_view kMboxSeparator = "From ";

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

} // namespace

void removeAttachments(const std::filesystem::path& mailboxPath, Controls& controls, const Table& table)
{
    LineSource lines(mailboxPath);
    const std::int64_t lineCount = lines.count();
    controls.setCaption(Label::z, std::to_string(lineCount));

    auto showProgress = [&](std::int64_t lineNumber) {
        controls.setPosition(progressPosition(lineNumber, lineCount));
        controls.setCaption(Label::procent,
                            std::to_string(lineNumber) + " (" + std::to_string(controls.position()) + "%)");
    };

    SafeRewrite output(mailboxPath, lines.identity(), lineCount);
    RepaintCadence cadence(lineCount);
    std::int64_t current = -1; // index of the current message's entry
    Delimiters delimiters;
    PartState state;
    bool previousEmpty = false;
    std::int64_t lineNumber = 0;
    std::string_view line;
    while (lines.next(line)) {
        ++lineNumber;
        // Labels show their text only when painted, so the texts are set where a paint follows.
        if (cadence.due()) {
            showProgress(lineNumber);
            controls.repaint(Control::ProgressBar1);
            controls.repaint(Control::procent);
            controls.repaint(Control::z);
        }

        const auto nextEntry = static_cast<std::size_t>(current + 1);
        if (nextEntry < kTableSize && line == table[nextEntry].data) {
            ++current;
            state.leavePart();
            if (current >= controls.itemCount()) {
                showProgress(lineNumber);
                throw listIndexOutOfBounds(current);
            }
            state.checked = controls.isChecked(current);
            delimiters = Delimiters(table[nextEntry].granica);
        }

        if (!delimiters.empty()) {
            if (line == delimiters.close)
                state.leavePart();
            if (state.header && findLowered(line, kAttachmentMarker) != std::string_view::npos) {
                state.header = false;
                state.attachment = true;
            }
            if (line == delimiters.open) {
                state.leavePart();
                state.header = true;
            }
        }

        // An mbox separator ends whatever part an unclosed attachment left open, so that the
        // next message's separator and leading headers are kept.
        if (previousEmpty && line.starts_with(kMboxSeparator))
            state.leavePart();

        if (!state.dropsLine())
            output.append(line);

        if (line.empty()) {
            state.header = false;
            state.body = true;
        }
        previousEmpty = line.empty();
    }
    if (lineNumber > 0)
        showProgress(lineNumber);
    // The mailbox is open without delete sharing, and Windows cannot replace it while it is.
    lines.close();
    output.commit();
}

} // namespace mailbox
