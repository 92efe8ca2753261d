// SPDX-License-Identifier: GPL-3.0-or-later
#include "Remote.h"

#include <chrono>
#include <thread>

namespace {

// A class name longer than the 63 characters that fit is cut short and then never equals a longer
// wanted name.
std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

} // namespace

// 200 attempts 50 ms apart give about ten seconds; the condition is tested before each sleep, so
// one already true returns without waiting.
bool waitFor(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::wstring besideThisProgram(const wchar_t* name)
{
    std::wstring self(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the number of characters it copied, which trims the buffer to the
    // path.
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    // Keeps everything up to the last backslash, so "C:\t\a.exe" and "b.exe" give "C:\t\b.exe".
    return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

HWND findWindow(const wchar_t* className, HWND owner, DWORD process)
{
    // The callback cannot capture, so its criteria and result travel through the LPARAM.
    struct Search {
        const wchar_t* className;
        HWND owner;
        DWORD process;
        HWND found;
    } search{className, owner, process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            DWORD owningProcess = 0;
            GetWindowThreadProcessId(window, &owningProcess);
            if (owningProcess != wanted.process || !IsWindowVisible(window) || classOf(window) != wanted.className)
                return TRUE;
            // The owner is checked only when one was given; a null owner accepts any visible
            // window of that class and process.
            if (wanted.owner && GetWindow(window, GW_OWNER) != wanted.owner)
                return TRUE;
            wanted.found = window;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> childrenOf(HWND parent, const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    // EnumChildWindows visits every descendant, not only direct children, so controls nested in
    // combo boxes are found too.
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && classOf(window) == wanted.className)
                wanted.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring remoteText(HWND window)
{
    wchar_t text[1024] = {};
    // The 1024 includes the terminator, so at most 1023 characters come back and a longer text is
    // cut.
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

VARIANT child(LONG id)
{
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_I4;
    variant.lVal = id;
    return variant;
}

LPARAM rowPoint(HWND list, int row, int x)
{
    RECT box{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
    // Lands on the row's vertical middle: a row from 32 to 48 with left 0 and x 6 gives the point
    // (6, 40).
    return MAKELPARAM(box.left + x, (box.top + box.bottom) / 2);
}
