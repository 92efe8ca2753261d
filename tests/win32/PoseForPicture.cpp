// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the program beside it and uses it as a person would, for scripts/screenshot-windows:
// types the mailbox's path (the only argument), lists it, ticks the first and the third message,
// runs Execute!, selects three more and opens the list's popup menu on them. It leaves the
// program running with the menu open and ends with 0 once it is, else with 1.

#include "Remote.h"
#include "Unit1.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: PoseForPicture MAILBOX\n", stderr);
        return 1;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring program = besideThisProgram(L"quillmere.exe");
    if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1;
    HWND main = nullptr;
    if (!waitFor([&] { return (main = findWindow(L"Tmain", nullptr, process.dwProcessId)) != nullptr; }))
        return 1;
    HWND list = GetDlgItem(main, lista_id);
    const auto click = [&](UINT down, UINT up, WPARAM keys, int row, int x) {
        const LPARAM at = rowPoint(list, row, x);
        SendMessageW(list, down, keys, at);
        SendMessageW(list, up, keys & ~static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON), at);
    };

    SendMessageW(GetDlgItem(main, plik_t_id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[1]));
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(List1, 0), 0);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0, 6);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 2, 6);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(Execute1, 0), 0);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 3, 200);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT, 5, 200);
    // The button's release opens the menu, which holds the program until it is closed.
    const LPARAM at = rowPoint(list, 4, 200);
    PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageW(list, WM_RBUTTONUP, 0, at);
    const bool menuOpen = waitFor([&] { return findWindow(L"#32768", nullptr, process.dwProcessId) != nullptr; });
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return menuOpen ? 0 : 1;
}
