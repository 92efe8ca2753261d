// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CheckListBox.h"
#include "Win32.h"
#include "mailbox/commands/Marks.h"

/// The window's own controls, on its thread: `lista`, the progress bar and its labels, which the
/// scan and the removal fill, set and repaint, and the check marks a command copies as it starts.
class WindowControls : public mailbox::ListControls {
public:
    WindowControls(CheckListBox& lista, HWND bar, HWND ilosc, HWND procent, HWND z);

    void clearItems() override;
    void addItem(std::string_view text) override;
    std::int64_t itemCount() const override;
    bool isChecked(std::int64_t index) const override;
    void setPosition(int position) override;
    int position() const override;
    void setCaption(mailbox::Label label, std::string_view text) override;
    void repaint(mailbox::Control control) override;

    /// At a command's end: lets the list paint again (from the message loop) where the command
    /// made its rows anew, and says whether it did.
    bool showNewRows();

private:
    HWND label(mailbox::Label label) const;
    HWND control(mailbox::Control control) const;

    CheckListBox& lista_;
    HWND bar_;
    HWND ilosc_;
    HWND procent_;
    HWND z_;
    bool listMadeAnew_ = false;
};
