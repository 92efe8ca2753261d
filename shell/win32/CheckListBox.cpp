// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListBox.h"

#include "CheckListAccessible.h"
#include "SelectionEvents.h"

#include <optional>
#include <vector>
#include <windowsx.h>

namespace {

/// The messages after which the current row or the selection may have moved: the list box's
/// own clicks, drags and keys, and its gaining the focus.
bool movesTheMarks(HWND list, UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SETFOCUS:
        return true;
    case WM_MOUSEMOVE:
    case WM_TIMER:
        return GetCapture() == list;
    default:
        return false;
    }
}

} // namespace

CheckListBox::~CheckListBox()
{
    if (handle())
        RemoveWindowSubclass(handle(), subclassProcedure, 0);
    detach();
}

void CheckListBox::attach(HWND list)
{
    setHandle(list);
    SetWindowSubclass(list, subclassProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

/// The accessible object may outlive the list in a screen reader's hands; from now on it
/// answers that the list is gone.
void CheckListBox::detach()
{
    if (accessible_) {
        accessible_->disconnect();
        accessible_->Release();
        accessible_ = nullptr;
    }
}

void CheckListBox::announceFocus() const
{
    if (const int row = current(); GetFocus() == handle() && row >= 0)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, handle(), OBJID_CLIENT, childOfRow(row));
}

void CheckListBox::setItemHeight(int pixels)
{
    itemHeight_ = pixels;
    if (handle())
        SendMessageW(handle(), LB_SETITEMHEIGHT, 0, pixels);
}

void CheckListBox::draw(const DRAWITEMSTRUCT& item) const
{
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    RECT text = item.rcItem;
    text.left += itemHeight_;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
    FillRect(item.hDC, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    RECT box{item.rcItem.left + 1, item.rcItem.top + 1, item.rcItem.left + itemHeight_ - 1, item.rcItem.bottom - 1};
    const UINT state = DFCS_BUTTONCHECK | DFCS_FLAT | (item.itemData == 1 ? DFCS_CHECKED : 0);
    DrawFrameControl(item.hDC, &box, DFC_BUTTON, state);

    const std::wstring caption = this->text(static_cast<int>(item.itemID));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT inset = text;
    inset.left += 2;
    DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &inset,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &text);
}

/// A press on a row's check box toggles it and makes the row current for the space bar; the
/// selection stays as it was. True when the press was on a box.
bool CheckListBox::onButtonDown(LPARAM at)
{
    HWND list = handle();
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, at);
    if (HIWORD(hit) != 0)
        return false;
    const int index = LOWORD(hit);
    RECT row{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    if (GET_X_LPARAM(at) - row.left >= itemHeight_)
        return false;
    toggle(index);
    SetFocus(list);
    SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
    return true;
}

/// The space bar toggles the current row. Shift+F10 and the menu key ask the window for the
/// popup menu, as a right click does.
bool CheckListBox::onKey(UINT message, WPARAM key)
{
    if (message == WM_CHAR && key == L' ') {
        if (const auto current = static_cast<int>(SendMessageW(handle(), LB_GETCARETINDEX, 0, 0)); current >= 0)
            toggle(current);
        return true;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool menuKey = key == VK_APPS && (message == WM_KEYDOWN || message == WM_KEYUP);
    const bool shiftF10 = key == VK_F10 && shift && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP);
    if (!menuKey && !shiftF10)
        return false;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        SendMessageW(GetParent(handle()), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle()), -1);
    return true;
}

/// Answers a screen reader's question for the list's contents with the list's own accessible
/// object; 0 leaves the other questions to the system.
LRESULT CheckListBox::onGetObject(WPARAM flags, LPARAM object)
{
    // The object's number comes as 32 bits in a wider parameter.
    if (static_cast<DWORD>(object) != static_cast<DWORD>(OBJID_CLIENT))
        return 0;
    if (!accessible_)
        accessible_ = new CheckListAccessible(*this);
    return LresultFromObject(__uuidof(IAccessible), flags, accessible_);
}

LRESULT CALLBACK CheckListBox::subclassProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR self)
{
    auto* box = reinterpret_cast<CheckListBox*>(self);
    std::optional<SelectionWatch> watch;
    // When WM_SETFOCUS comes the list has the focus already.
    if (movesTheMarks(list, message))
        watch.emplace(*box, message == WM_SETFOCUS);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (box->onButtonDown(lParam))
            return 0;
        break;
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (box->onKey(message, wParam))
            return 0;
        break;
    case WM_GETOBJECT:
        if (const LRESULT answer = box->onGetObject(wParam, lParam))
            return answer;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(list, subclassProcedure, 0);
        box->detach();
        box->setHandle(nullptr);
        break;
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

std::vector<bool> ListMarks::selection() const
{
    return list_.selection();
}

std::vector<bool> ListMarks::checks() const
{
    std::vector<bool> checked(static_cast<std::size_t>(list_.count()));
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = list_.isChecked(static_cast<int>(i));
    return checked;
}

void ListMarks::setSelection(const std::vector<bool>& selected)
{
    const SelectionWatch watch(list_);
    HWND list = list_.handle();
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (const auto& [first, last] : shell::runsOf(selected))
        SendMessageW(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(static_cast<WORD>(first), static_cast<WORD>(last)));
}

void ListMarks::setChecks(const std::vector<bool>& checked)
{
    list_.setCheckedRows(checked);
}
