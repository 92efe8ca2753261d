// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListRows.h"

#include <algorithm>

int CheckListRows::count() const
{
    return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
}

void CheckListRows::clear()
{
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
}

void CheckListRows::add(const std::wstring& text)
{
    // LB_ADDSTRING answers the index the row got, so the item data is set on that row; setting 0
    // makes every new row start unchecked.
    const LRESULT index = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
}

std::wstring CheckListRows::text(int index) const
{
    const auto length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // One more character than the text for the terminating null; a negative length (LB_ERR for a
    // row that is not there) counts as 0.
    std::wstring caption(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    // Cut to the characters copied, which drops the null; an LB_ERR answer is clamped to 0 and
    // gives an empty text.
    caption.resize(static_cast<std::size_t>(std::max<LRESULT>(
        SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(caption.data())), 0)));
    return caption;
}

bool CheckListRows::isChecked(int index) const
{
    // The range is checked first so a missing row reads as unchecked; only item data of exactly 1
    // counts as checked.
    return index >= 0 && index < count() && SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
}

void CheckListRows::store(int index, bool checked)
{
    // Read before writing so that the event goes out only on a real change: storing true on a
    // checked row sends nothing.
    const bool before = isChecked(index);
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
    if (before != checked)
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, list_, OBJID_CLIENT, childOfRow(index));
}

// Repaints only the row's own rectangle, and nothing when LB_GETITEMRECT fails for the index;
// FALSE skips erasing, as draw fills the whole row itself.
void CheckListRows::setChecked(int index, bool checked)
{
    store(index, checked);
    RECT row{};
    if (SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) != LB_ERR)
        InvalidateRect(list_, &row, FALSE);
}

void CheckListRows::toggle(int index)
{
    setChecked(index, !isChecked(index));
}

void CheckListRows::setCheckedRows(const std::vector<bool>& checked)
{
    // store rather than setChecked, so the rows are not invalidated one by one; the whole list is
    // invalidated once after the loop.
    for (std::size_t i = 0; i < checked.size(); ++i)
        store(static_cast<int>(i), checked[i]);
    InvalidateRect(list_, nullptr, FALSE);
}

std::vector<bool> CheckListRows::selection() const
{
    std::vector<bool> selected(static_cast<std::size_t>(count()));
    const auto chosen = SendMessageW(list_, LB_GETSELCOUNT, 0, 0);
    // Zero selected rows, or LB_ERR, leaves every entry false.
    if (chosen <= 0)
        return selected;
    std::vector<int> rows(static_cast<std::size_t>(chosen));
    const auto read =
        SendMessageW(list_, LB_GETSELITEMS, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(rows.data()));
    // Only as many indexes as LB_GETSELITEMS reports copying are marked.
    for (LRESULT i = 0; i < read; ++i)
        selected[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)])] = true;
    return selected;
}

int CheckListRows::current() const
{
    const auto caret = static_cast<int>(SendMessageW(list_, LB_GETCARETINDEX, 0, 0));
    // A caret outside the rows gives -1: for example a caret of 0 with a count of 0.
    return caret >= 0 && caret < count() ? caret : -1;
}
