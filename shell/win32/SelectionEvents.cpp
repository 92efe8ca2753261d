// SPDX-License-Identifier: GPL-3.0-or-later
#include "SelectionEvents.h"

#include "CheckListRows.h"

#include <algorithm>

namespace {

/// Beyond this many rows changed at once, one event says that the selection changed a lot.
constexpr std::size_t kManyChanges = 20;

} // namespace

// Only the first watch on the rows reads the selection; a nested one keeps an empty vector and
// reports nothing.
SelectionWatch::SelectionWatch(CheckListRows& list, bool focusArrives)
    : list_(list), outermost_(list.watches_++ == 0), focused_(!focusArrives && GetFocus() == list.handle()),
      current_(list.current()),
      selected_(outermost_ ? list.selection() : std::vector<bool>{})
{
}

SelectionWatch::~SelectionWatch()
{
    --list_.watches_;
    if (!outermost_)
        return;
    HWND list = list_.handle();
    const int current = list_.current();
    // A focus event goes out when the list has the focus and either did not have it before or its
    // current row moved.
    if (GetFocus() == list && current >= 0 && (!focused_ || current != current_))
        NotifyWinEvent(EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, childOfRow(current));

    const std::vector<bool> selected = list_.selection();
    std::vector<int> added;
    std::vector<int> removed;
    for (std::size_t row = 0; row < selected.size(); ++row) {
        // Rows past the end of the noted selection count as unselected before, so newly added
        // selected rows count as added.
        const bool before = row < selected_.size() && selected_[row];
        if (selected[row] && !before)
            added.push_back(static_cast<int>(row));
        if (!selected[row] && before)
            removed.push_back(static_cast<int>(row));
    }
    // For example, selecting all of 50 unselected rows makes 50 changes, above 20, and gives one
    // SELECTIONWITHIN event.
    if (added.size() + removed.size() > kManyChanges) {
        NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, list, OBJID_CLIENT, CHILDID_SELF);
        return;
    }
    const auto selectedRows = std::count(selected.begin(), selected.end(), true);
    // A click on row 3 while only row 1 was selected adds 3 and removes 1, leaving one selected
    // row, so one SELECTION event for child 4 covers both.
    if (selectedRows == 1 && added.size() == 1) {
        NotifyWinEvent(EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, childOfRow(added.front()));
        return;
    }
    // Otherwise each added and each removed row gets its own event, additions first.
    for (int row : added)
        NotifyWinEvent(EVENT_OBJECT_SELECTIONADD, list, OBJID_CLIENT, childOfRow(row));
    for (int row : removed)
        NotifyWinEvent(EVENT_OBJECT_SELECTIONREMOVE, list, OBJID_CLIENT, childOfRow(row));
}
