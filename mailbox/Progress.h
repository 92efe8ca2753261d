// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace mailbox {

/// The progress bar's position for line number n (from 1) of count lines: n * 100 div count.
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

} // namespace mailbox
