// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CheckListBox.h"
#include "Win32.h"
#include "mailbox/commands/Controls.h"

/// The scan's and the removal's view of the window: `lista`, the progress bar and its labels.
class WindowControls : public mailbox::Controls {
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
    void heartbeat() override;
    bool beating() const override { return true; }

private:
    HWND label(mailbox::Label label) const;
    HWND control(mailbox::Control control) const;

    CheckListBox& lista_;
    HWND bar_;
    HWND ilosc_;
    HWND procent_;
    HWND z_;
    ULONGLONG lastBeat_ = 0; ///< GetTickCount64() at the last keepResponding()
};
