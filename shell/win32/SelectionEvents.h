// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <vector>

class CheckListRows;

/// Tells screen readers how the current row and the selection of a check list moved while it
/// lives: it notes both when made and, when it goes, reports the differences as the system's
/// focus and selection events for the rows. Only the outermost of nested watches reports.
class SelectionWatch {
public:
    /// focusArrives: made as the list gets the focus, which it counts as not having had.
    explicit SelectionWatch(CheckListRows& list, bool focusArrives = false);
    ~SelectionWatch();
    SelectionWatch(const SelectionWatch&) = delete;
    SelectionWatch& operator=(const SelectionWatch&) = delete;

private:
    CheckListRows& list_;
    bool outermost_;
    bool focused_;
    int current_;
    std::vector<bool> selected_;
};
