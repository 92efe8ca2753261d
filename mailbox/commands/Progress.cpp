// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Progress.h"

#include <string>

namespace mailbox {

int progressPosition(std::int64_t lineNumber, std::int64_t lineCount)
{
    return lineCount > 0 ? static_cast<int>(lineNumber * 100 / lineCount) : 0;
}

RepaintCadence::RepaintCadence(std::int64_t lineCount) : every_((lineCount - 1) / 100) {}

PassProgress::PassProgress(Controls& controls, Pass pass, std::int64_t lineCount)
    : controls_(controls), pass_(pass), lineCount_(lineCount), cadence_(lineCount)
{
}

void PassProgress::read()
{
    ++lineNumber_;
    // Labels show their text only when painted, so the texts are set where a paint follows.
    if (!cadence_.due())
        return;
    show();
    controls_.repaint(Control::ProgressBar1);
    controls_.repaint(Control::procent);
    if (pass_ == Pass::Removal)
        controls_.repaint(Control::z);
}

void PassProgress::show()
{
    controls_.setPosition(progressPosition(lineNumber_, lineCount_));
    const std::string percent = std::to_string(controls_.position()) + "%";
    controls_.setCaption(Label::procent,
                         pass_ == Pass::Scan ? percent : std::to_string(lineNumber_) + " (" + percent + ")");
}

void PassProgress::finish()
{
    // Skipped where no line was counted, so an empty mailbox leaves the texts as they were.
    if (lineNumber_ > 0)
        show();
}

} // namespace mailbox
