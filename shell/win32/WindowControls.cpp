// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowControls.h"

#include "Label.h"
#include "WideText.h"
#include "common/Charset.h"
#include "common/ItemText.h"

using mailbox::Control;
using mailbox::Label;

WindowControls::WindowControls(CheckListBox& lista, HWND bar, HWND ilosc, HWND procent, HWND z)
    : lista_(lista), bar_(bar), ilosc_(ilosc), procent_(procent), z_(z)
{
}

void WindowControls::clearItems()
{
    // The list is not painted while List fills it. Told so, Wine's list box also adds its rows
    // thirty times as fast (180 rows: 32 ms instead of 1 s, with the window's thread busy).
    SendMessageW(lista_.handle(), WM_SETREDRAW, FALSE, 0);
    lista_.clear();
    // Pairs with showNewRows, which turns the redraw back on once, at the command's end.
    listMadeAnew_ = true;
}

void WindowControls::addItem(std::string_view text)
{
    // The row's text goes through shell::itemText, then is widened from UTF-8 for the list box.
    lista_.add(wideFromUtf8(shell::itemText(text)));
}

std::int64_t WindowControls::itemCount() const
{
    return lista_.count();
}

bool WindowControls::isChecked(std::int64_t index) const
{
    return lista_.isChecked(static_cast<int>(index));
}

void WindowControls::setPosition(int position)
{
    changeWithoutPainting(bar_, [&] { SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0); });
}

int WindowControls::position() const
{
    return static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0));
}

void WindowControls::setCaption(Label which, std::string_view text)
{
    // The caption's bytes go through shell::utf8From8Bit, then are widened from UTF-8.
    setLabelText(label(which), wideFromUtf8(shell::utf8From8Bit(text)));
}

void WindowControls::repaint(Control which)
{
    HWND target = control(which);
    InvalidateRect(target, nullptr, TRUE);
    // UpdateWindow paints at once: the wait during a command makes no WM_PAINT, so this is how the
    // bar and labels show progress meanwhile.
    UpdateWindow(target);
}

bool WindowControls::showNewRows()
{
    // A command that did not call clearItems leaves the redraw as it was and returns false.
    if (!listMadeAnew_)
        return false;
    listMadeAnew_ = false;
    SendMessageW(lista_.handle(), WM_SETREDRAW, TRUE, 0);
    // Turning the redraw back on paints nothing by itself; invalidating lets the message loop
    // paint the new rows.
    InvalidateRect(lista_.handle(), nullptr, TRUE);
    return true;
}

HWND WindowControls::label(Label which) const
{
    return mailbox::byLabel(which, ilosc_, procent_, z_);
}

HWND WindowControls::control(Control which) const
{
    return mailbox::byControl(which, bar_, procent_, z_);
}
