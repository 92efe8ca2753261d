// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <string>
#include <vector>

/// Active Accessibility's child number for a row: rows count from 1, as 0 is the list itself.
inline LONG childOfRow(int index)
{
    return index + 1;
}

/// The message list's rows as data, read from the list box when asked: each row's text, its
/// check mark (its item data, 1 when checked), the selection and the current row. Screen readers
/// hear of every change of a mark. What a user does with the rows is CheckListBox's.
class CheckListRows {
public:
    CheckListRows(const CheckListRows&) = delete;
    CheckListRows& operator=(const CheckListRows&) = delete;

    HWND handle() const { return list_; }

    int count() const;
    void clear();
    void add(const std::wstring& text); ///< appended unchecked and unselected
    std::wstring text(int index) const; ///< the row's shown text
    bool isChecked(int index) const;    ///< false for an index that is not there
    void setChecked(int index, bool checked);
    void toggle(int index);
    /// With one repaint.
    void setCheckedRows(const std::vector<bool>& checked);
    std::vector<bool> selection() const; ///< whether each row is selected
    int current() const;                 ///< the row that the space bar ticks, -1 when there is none

protected:
    CheckListRows() = default;
    ~CheckListRows() = default;
    /// The list box whose rows these are; null once it is gone.
    void setHandle(HWND list) { list_ = list; }

private:
    friend class SelectionWatch;
    /// Keeps the mark and tells screen readers when it changed.
    void store(int index, bool checked);

    HWND list_ = nullptr;
    int watches_ = 0; ///< SelectionWatch objects alive on these rows
};
