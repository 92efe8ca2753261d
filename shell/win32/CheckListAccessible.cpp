// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListAccessible.h"

#include "CheckListRows.h"
#include "ChildEnumerator.h"
#include "SelectionEvents.h"
#include "WideText.h"
#include "WindowMessages.h"
#include "common/AccessibleNames.h"

#include <memory>
#include <vector>

namespace {

// Stores the number as a VT_I4 and always returns S_OK, so a caller can return its call as the
// answer. Child numbers, roles and state flags all go out through it.
HRESULT setChild(VARIANT& variant, LONG child)
{
    variant.vt = VT_I4;
    variant.lVal = child;
    return S_OK;
}

/// The answer for a row to a question that only the list has an answer to.
HRESULT noneForRows(int)
{
    // Used by listText for rows: DISP_E_MEMBERNOTFOUND tells the client that the row has no such
    // property, rather than that the question was malformed.
    return DISP_E_MEMBERNOTFOUND;
}

/// A string answer; S_FALSE when there is nothing to say.
HRESULT answer(const std::wstring& text, BSTR* result)
{
    // Empty text leaves *result null and gives S_FALSE, the "nothing to say" answer. Non-empty
    // text is copied into a new BSTR whose ownership passes to the caller; for example, L"Check"
    // gives a five-character BSTR and S_OK.
    if (!result)
        return E_POINTER;
    *result = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!text.empty() && !*result)
        return E_OUTOFMEMORY;
    return text.empty() ? S_FALSE : S_OK;
}

/// A row's rectangle in the list's client area; false when the row is not there.
bool rowRect(HWND list, int row, RECT& box)
{
    // LB_GETITEMRECT answers LB_ERR for a row out of range. The rectangle is in the list box's
    // client coordinates, not the screen's.
    return SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box)) != LB_ERR;
}

} // namespace

CheckListAccessible::CheckListAccessible(CheckListRows& list) : list_(&list), standard_(nullptr)
{
    // On failure standard_ stays null, and every question that standard() would forward then gets
    // DISP_E_MEMBERNOTFOUND.
    if (FAILED(CreateStdAccessibleObject(list.handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard_))))
        standard_ = nullptr;
}

CheckListAccessible::~CheckListAccessible()
{
    // Gives back the reference that CreateStdAccessibleObject handed over.
    if (standard_)
        standard_->Release();
}

void CheckListAccessible::disconnect()
{
    // Only the pointer is dropped; the system object stays held until destruction. Each method
    // tests list_ first, through ask, emptied or its own check, before touching the list.
    list_ = nullptr;
}

template <class ForList, class ForRow>
HRESULT CheckListAccessible::ask(const VARIANT& child, ForList forList, ForRow forRow) const
{
    // The checks run in this order: a disconnected object answers "not connected" before the child
    // is even looked at. Child 0 (CHILDID_SELF) is the list; child n is row n-1.
    if (!list_)
        return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF)
        return forList();
    const int row = static_cast<int>(child.lVal) - 1;
    // With three rows, child 3 becomes row 2 and is answered. Child 4 becomes row 3 and is
    // rejected, and a negative child gives a negative row, which is also rejected.
    return row >= 0 && row < list_->count() ? forRow(row) : E_INVALIDARG;
}

HRESULT CheckListAccessible::act(std::function<HRESULT()> action)
{
    if (!list_)
        return CO_E_OBJNOTCONNECTED;
    // Held, the action may outlive the client's last reference; it asks the list anew when it runs.
    AddRef();
    const std::shared_ptr<CheckListAccessible> self(this, [](CheckListAccessible* object) { object->Release(); });
    // The answer lives on the heap so that an action run later writes into live memory. If the
    // action has not run by the time SendMessageW returns, act returns the initial S_OK.
    const auto answer = std::make_shared<HRESULT>(S_OK);
    std::function<void()> run = [self, answer, action = std::move(action)] { *answer = action(); };
    // The pointer to run is valid only while SendMessageW is in progress. Anything that keeps the
    // action longer must copy the function, and self and answer are copied with it.
    SendMessageW(GetParent(list_->handle()), kListAction, 0, reinterpret_cast<LPARAM>(&run));
    return *answer;
}

template <class Method, class... Arguments>
HRESULT CheckListAccessible::standard(Method method, Arguments... arguments) const
{
    // Calls the given IAccessible method on the system's object through a member pointer, with the
    // arguments passed by value.
    return standard_ ? (standard_->*method)(arguments...) : DISP_E_MEMBERNOTFOUND;
}

HRESULT CheckListAccessible::GetTypeInfoCount(UINT* count)
{
    // A count of zero says that no type information is offered, which is consistent with the
    // E_NOTIMPL answers below.
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CheckListAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CheckListAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CheckListAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT CheckListAccessible::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // *parent is nulled first, so a failed or disconnected call leaves no stray pointer for the
    // client to release.
    return list_ ? standard(&IAccessible::get_accParent, parent) : CO_E_OBJNOTCONNECTED;
}

HRESULT CheckListAccessible::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    if (!list_)
        return CO_E_OBJNOTCONNECTED;
    *count = list_->count();
    return S_OK;
}

HRESULT CheckListAccessible::listText(TextQuestion question, VARIANT child, BSTR* text) const
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    // Only CHILDID_SELF reaches the system object; a row gets DISP_E_MEMBERNOTFOUND. The BSTR is
    // nulled before the call so that every failing path leaves it empty.
    return ask(
        child, [&] { return standard(question, child, text); }, noneForRows);
}

HRESULT CheckListAccessible::emptied(VARIANT* answer) const
{
    if (!answer)
        return E_POINTER;
    // VT_EMPTY is also what a later S_FALSE answer leaves in place, meaning "none".
    VariantInit(answer);
    return list_ ? S_OK : CO_E_OBJNOTCONNECTED;
}

/// The rows are simple elements: they have no objects of their own, only child numbers.
HRESULT CheckListAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The list itself is not a child of itself. For a row, S_FALSE with a null object tells the
    // client to address the row by its child number on this object.
    return ask(
        child, [] { return E_INVALIDARG; }, [](int) { return S_FALSE; });
}

HRESULT CheckListAccessible::get_accName(VARIANT child, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    // The system would name the list after the window before it, the path edit's label.
    return ask(
        child, [&] { return answer(wideFromUtf8(shell::kListaAccessibleName), name); },
        [&](int row) { return answer(list_->text(row), name); });
}

HRESULT CheckListAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return listText(&IAccessible::get_accValue, child, value);
}

HRESULT CheckListAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return listText(&IAccessible::get_accDescription, child, description);
}

/// A row is a check button, so that a screen reader says "not checked" of an unticked one.
HRESULT CheckListAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    VariantInit(role);
    return ask(
        child, [&] { return setChild(*role, ROLE_SYSTEM_LIST); },
        [&](int) { return setChild(*role, ROLE_SYSTEM_CHECKBUTTON); });
}

HRESULT CheckListAccessible::get_accState(VARIANT child, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    VariantInit(state);
    return ask(
        child, [&] { return standard(&IAccessible::get_accState, child, state); },
        [&](int row) { return setChild(*state, rowState(row)); });
}

/// What a row shows: its tick, its selection, whether it is the current row of the focused
/// list, and whether it is scrolled out of sight.
LONG CheckListAccessible::rowState(int row) const
{
    HWND list = list_->handle();
    // Every row is selectable in all three ways and focusable. Only the checked, selected, focused
    // and offscreen flags vary from row to row.
    LONG flags =
        STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (list_->isChecked(row))
        flags |= STATE_SYSTEM_CHECKED;
    // LB_GETSEL answers a positive value for a selected row, zero for an unselected one, and
    // LB_ERR, which is negative, for an error.
    if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0)
        flags |= STATE_SYSTEM_SELECTED;
    if (GetFocus() == list && list_->current() == row)
        flags |= STATE_SYSTEM_FOCUSED;
    RECT box{};
    RECT client{};
    GetClientRect(list, &client);
    // A row counts as offscreen when it lies wholly above or below the client area. With a client
    // area from 0 to 200, a row whose box starts at 200 is offscreen.
    if (!rowRect(list, row, box) || box.bottom <= client.top || box.top >= client.bottom)
        flags |= STATE_SYSTEM_OFFSCREEN;
    return flags;
}

HRESULT CheckListAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    return listText(&IAccessible::get_accHelp, child, help);
}

HRESULT CheckListAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic)
{
    if (file)
        *file = nullptr;
    if (topic)
        *topic = 0;
    return list_ ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
}

HRESULT CheckListAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return listText(&IAccessible::get_accKeyboardShortcut, child, shortcut);
}

/// The focus is on the current row while the list has it; on the list itself when it is empty.
HRESULT CheckListAccessible::get_accFocus(VARIANT* child)
{
    if (const HRESULT ready = emptied(child); FAILED(ready))
        return ready;
    // While another window has the keyboard focus, the answer is S_FALSE with the variant left
    // empty.
    if (GetFocus() != list_->handle())
        return S_FALSE;
    const int current = list_->current();
    // A current row of -1, as in an empty list, puts the focus on the list itself.
    return setChild(*child, current >= 0 ? childOfRow(current) : CHILDID_SELF);
}

/// No selected row: nothing; one: its child number; several: an enumerator of theirs.
HRESULT CheckListAccessible::get_accSelection(VARIANT* children)
{
    if (const HRESULT ready = emptied(children); FAILED(ready))
        return ready;
    std::vector<LONG> selected;
    // The selection holds one flag per row. For example, rows 0 and 2 selected give children 1 and
    // 3, which go out as an enumerator.
    const std::vector<bool> rows = list_->selection();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row])
            selected.push_back(childOfRow(static_cast<int>(row)));
    }
    if (selected.empty())
        return S_FALSE;
    if (selected.size() == 1)
        return setChild(*children, selected.front());
    children->vt = VT_UNKNOWN;
    children->punkVal = new ChildEnumerator(std::move(selected));
    return S_OK;
}

HRESULT CheckListAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (!action)
        return E_POINTER;
    *action = nullptr;
    return ask(
        child, [&] { return standard(&IAccessible::get_accDefaultAction, child, action); },
        [&](int row) { return answer(list_->isChecked(row) ? L"Uncheck" : L"Check", action); });
}

/// Moves the focus and the selection as a user's click does; an extended selection from the
/// anchor is not offered.
HRESULT CheckListAccessible::accSelect(long flags, VARIANT child)
{
    const bool adds = (flags & SELFLAG_ADDSELECTION) != 0;
    const bool removes = (flags & SELFLAG_REMOVESELECTION) != 0;
    const bool takes = (flags & SELFLAG_TAKESELECTION) != 0;
    // Bad flag combinations are refused here, before anything is sent to the window: any extend,
    // add together with remove, or take together with add or remove.
    if ((flags & SELFLAG_EXTENDSELECTION) || (adds && removes) || (takes && (adds || removes)))
        return E_INVALIDARG;
    return act([this, child, flags, takes, adds, removes] {
        return ask(
            child, [] { return E_INVALIDARG; },
            [&](int row) {
                HWND list = list_->handle();
                const SelectionWatch watch(*list_);
                if (flags & SELFLAG_TAKEFOCUS) {
                    SetFocus(list);
                    SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
                }
                // An index of -1 clears the selection on every row. The chosen row is then
                // selected, or deselected under SELFLAG_REMOVESELECTION. Flags carrying only
                // SELFLAG_TAKEFOCUS leave the selection as it is.
                if (takes)
                    SendMessageW(list, LB_SETSEL, FALSE, -1);
                if (takes || adds || removes)
                    SendMessageW(list, LB_SETSEL, removes ? FALSE : TRUE, row);
                return S_OK;
            });
    });
}

HRESULT CheckListAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    return ask(
        child, [&] { return standard(&IAccessible::accLocation, left, top, width, height, child); },
        [&](int row) {
            RECT box{};
            // If the row is not there, the box stays all zero, and the answer is a zero-sized
            // location at the list's screen origin.
            rowRect(list_->handle(), row, box);
            // Two points, the top-left and bottom-right corners, are converted from list client to
            // screen coordinates. A row box of (0,32)-(200,48) then gives a width of 200 and a
            // height of 16.
            MapWindowPoints(list_->handle(), nullptr, reinterpret_cast<POINT*>(&box), 2);
            *left = box.left;
            *top = box.top;
            *width = box.right - box.left;
            *height = box.bottom - box.top;
            return S_OK;
        });
}

/// From the list to its first or last row, from a row to the one above or below; the list's
/// own neighbours are the system's to find.
HRESULT CheckListAccessible::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    if (!end)
        return E_POINTER;
    VariantInit(end);
    const auto to = [&](int row) {
        // A row out of range gives S_FALSE with an empty variant. On an empty list,
        // NAVDIR_LASTCHILD asks for to(-1), and NAVDIR_NEXT from the last row asks for a row past
        // the end.
        return row >= 0 && row < list_->count() ? setChild(*end, childOfRow(row)) : S_FALSE;
    };
    return ask(
        start,
        [&] {
            if (direction == NAVDIR_FIRSTCHILD)
                return to(0);
            if (direction == NAVDIR_LASTCHILD)
                return to(list_->count() - 1);
            return standard(&IAccessible::accNavigate, direction, start, end);
        },
        [&](int row) {
            if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)
                return to(row + 1);
            if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)
                return to(row - 1);
            // Rows have no children, so first-child and last-child are invalid from a row. Left
            // and right lead nowhere and give S_FALSE.
            return direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD ? E_INVALIDARG : S_FALSE;
        });
}

HRESULT CheckListAccessible::accHitTest(long left, long top, VARIANT* child)
{
    if (const HRESULT ready = emptied(child); FAILED(ready))
        return ready;
    HWND list = list_->handle();
    POINT point{left, top};
    ScreenToClient(list, &point);
    RECT client{};
    GetClientRect(list, &client);
    // A point outside the list's client area gives S_FALSE, telling the client that the point is
    // not on this object.
    if (!PtInRect(&client, point))
        return S_FALSE;
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // LB_ITEMFROMPOINT puts the nearest row in the low word and a non-zero high word when the
    // point lies outside every row, such as below the last one. That case, or a row out of range,
    // answers with the list itself.
    return setChild(*child, HIWORD(hit) == 0 && LOWORD(hit) < list_->count() ? childOfRow(LOWORD(hit)) : CHILDID_SELF);
}

/// A row's default action ticks or unticks it, as a click on its box does.
HRESULT CheckListAccessible::accDoDefaultAction(VARIANT child)
{
    return act([this, child] {
        return ask(
            child, [&] { return standard(&IAccessible::accDoDefaultAction, child); },
            [&](int row) {
                // The toggle runs on the window's side through act, so it happens only when the
                // window runs the held or immediate action.
                list_->toggle(row);
                return S_OK;
            });
    });
}

HRESULT CheckListAccessible::put_accName(VARIANT, BSTR)
{
    // Names and values cannot be set, but a disconnected object still answers "not connected"
    // first.
    return list_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

HRESULT CheckListAccessible::put_accValue(VARIANT, BSTR)
{
    return list_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}
