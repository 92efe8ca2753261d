// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CheckListRows.h"
#include "Win32.h"

#include "common/SelectionCommands.h"

class CheckListAccessible;

/// The message list: an owner-drawn list box with extended selection and a check box before
/// each row's text. A click on the box toggles it and makes the row current, leaving the
/// selection; the space bar toggles the current row. Screen readers reach the rows, texts and
/// marks through the list's accessible object and hear of every change of a mark or of the
/// current row.
class CheckListBox : public CheckListRows {
public:
    CheckListBox() = default;
    ~CheckListBox();

    /// Takes over the list box's clicks and keys; the window creates and destroys the list box.
    void attach(HWND list);

    /// Tells screen readers of the current row as the focus, when the list has the focus: its
    /// rows were made anew under it.
    void announceFocus() const;

    /// The rows' height and the check box's width, in pixels.
    void setItemHeight(int pixels);
    int itemHeight() const { return itemHeight_; }
    void draw(const DRAWITEMSTRUCT& item) const;

private:
    static LRESULT CALLBACK subclassProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                              DWORD_PTR self);
    bool onButtonDown(LPARAM at);
    bool onKey(UINT message, WPARAM key);
    LRESULT onGetObject(WPARAM flags, LPARAM object);
    void detach();

    int itemHeight_ = 13;
    CheckListAccessible* accessible_ = nullptr; ///< made at a screen reader's first question
};

/// The list's two marks for the selection commands; a selection is written as runs of rows.
class ListMarks : public shell::ItemMarks {
public:
    explicit ListMarks(CheckListRows& list) : list_(list) {}

    std::vector<bool> selection() const override;
    std::vector<bool> checks() const override;
    void setSelection(const std::vector<bool>& selected) override;
    void setChecks(const std::vector<bool>& checked) override;

private:
    CheckListRows& list_;
};
