// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComObject.h"

#include <oleacc.h>

#include <functional>

class CheckListRows;

/// The check list as Active Accessibility shows it to a screen reader: a list whose children are
/// its rows, each a check button named by the row's shown text, with the states that the row
/// shows (checked, selected, current) and a default action that ticks or unticks it. Every
/// answer is read from the list box at the moment of the question; the list itself, as a
/// window, is left to the system's own object for it.
class CheckListAccessible : public ComObject<IAccessible, IDispatch> {
public:
    explicit CheckListAccessible(CheckListRows& list);

    /// The list box is going: every later question is answered with "not connected".
    void disconnect();

    // IDispatch: not offered; screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* wrongArgument) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~CheckListAccessible() override;

    /// Answers a question about the list itself or about one of its rows, once the list is
    /// known to be there and the child to be one of the two.
    template <class ForList, class ForRow> HRESULT ask(const VARIANT& child, ForList forList, ForRow forRow) const;
    /// Passes an action that changes the list through the list's window, which runs it at once
    /// or holds it until the running command's end; a held action's answer is S_OK.
    HRESULT act(std::function<HRESULT()> action);
    /// The system's answer for the list box's window.
    template <class Method, class... Arguments> HRESULT standard(Method method, Arguments... arguments) const;
    LONG rowState(int row) const;
    /// Empties an answer before it is given: fails when there is nowhere to put it, or no list.
    HRESULT emptied(VARIANT* answer) const;
    /// A text that the list has, as the system gives it, and its rows have not.
    using TextQuestion = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    HRESULT listText(TextQuestion question, VARIANT child, BSTR* text) const;

    CheckListRows* list_;   ///< null once the list box is gone
    IAccessible* standard_; ///< the system's object for the list box's window, for the list itself
};
