// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Controls.h"

#include <cstdint>

namespace mailbox {

/// The progress bar's position for line number n (from 1) of count lines: n * 100 div count;
/// 0 where there are no lines.
int progressPosition(std::int64_t lineNumber, std::int64_t lineCount);

/// When to repaint the progress controls: with K = (count - 1) div 100, on the first line
/// whose counter has reached K, after which the counter restarts; about a hundred times a run.
class RepaintCadence {
public:
    explicit RepaintCadence(std::int64_t lineCount);

    /// Called once per line, after that line's progress is known: whether to repaint now.
    bool due()
    {
        const bool repaint = counter_ >= every_;
        if (repaint)
            counter_ = 0;
        ++counter_;
        return repaint;
    }

    /// How many of the coming lines pass without a repaint.
    std::int64_t quietLines() const { return counter_ < every_ ? every_ - counter_ : 0; }
    /// Counts that many lines, none of them due; at most quietLines().
    void pass(std::int64_t lines) { counter_ += lines; }

private:
    std::int64_t every_;
    std::int64_t counter_ = 0;
};

/// The progress that a pass over the mailbox's lines shows: the bar, the label procent and the
/// repaints at the cadence. The scan's label reads "P%"; the removal's "N (P%)" with the line
/// number N, and the removal repaints z (the line count) too.
class PassProgress {
public:
    enum class Pass { Scan, Removal };

    PassProgress(Controls& controls, Pass pass, std::int64_t lineCount);

    /// How many of the coming lines may be passed over in bulk: none of them is due a repaint.
    std::int64_t quietLines() const { return cadence_.quietLines(); }
    /// Counts lines passed over in bulk; at most quietLines().
    void passed(std::int64_t lines)
    {
        lineNumber_ += lines;
        cadence_.pass(lines);
    }
    /// Counts the line just read, and repaints when it is due.
    void read();
    /// Sets the progress texts for the last line counted, as at the end of the pass or where it stops.
    void show();
    /// show() where any line was counted.
    void finish();

private:
    Controls& controls_;
    Pass pass_;
    std::int64_t lineCount_;
    std::int64_t lineNumber_ = 0;
    RepaintCadence cadence_;
};

} // namespace mailbox
