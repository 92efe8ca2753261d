#include "Label.h"

void setLabelText(HWND label, const std::wstring& text)
{
    // A static control paints its new text at once; while redrawing is off it only stores it.
    SendMessageW(label, WM_SETREDRAW, FALSE, 0);
    SetWindowTextW(label, text.c_str());
    SendMessageW(label, WM_SETREDRAW, TRUE, 0);

    HDC context = GetDC(label);
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(label, context);

    SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    InvalidateRect(label, nullptr, TRUE);
}
