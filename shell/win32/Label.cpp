// SPDX-License-Identifier: GPL-3.0-or-later
#include "Label.h"

void changeWithoutPainting(HWND control, const std::function<void()>& change)
{
    // While redrawing is off the control is hidden from painting and only stores the change.
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    change();
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control, nullptr, TRUE);
}

void setLabelText(HWND label, const std::wstring& text)
{
    changeWithoutPainting(label, [&] { SetWindowTextW(label, text.c_str()); });

    HDC context = GetDC(label);
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(label, context);

    // Where a shorter text leaves part of the old place, the window paints its background there
    // when it next paints.
    RECT before{};
    GetWindowRect(label, &before);
    HWND window = GetParent(label);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&before), 2);
    SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    InvalidateRect(window, &before, TRUE);
    InvalidateRect(label, nullptr, TRUE);
}
