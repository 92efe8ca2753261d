// SPDX-License-Identifier: GPL-3.0-or-later
// Quillmere: removes attachments from chosen messages of an mbox mailbox, in one window.
//
// The message table, mailbox::wiadomosci, is a namespace-scope object of the core: it exists,
// every entry empty, before wWinMain runs, and is released after it returns, once the window is
// gone. Nothing is written at exit.

#include "ComApartment.h"
#include "Unit1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const ComApartment apartment;
    Tmain main;
    if (!main.create(instance))
        return 1;
    ShowWindow(main.handle(), show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move between the path edit and the list.
        if (!IsDialogMessageW(main.handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
