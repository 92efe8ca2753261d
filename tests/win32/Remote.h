// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <functional>
#include <string>
#include <vector>

/// Other processes' windows as a user finds them.

/// Asks again every 50 ms for up to ten seconds; true once the answer is yes.
bool waitFor(const std::function<bool()>& condition);
/// A file in this program's folder.
std::wstring besideThisProgram(const wchar_t* name);
/// The visible top-level window of that class whose owner is `owner`, or any of that process
/// when `owner` is null; null when there is none.
HWND findWindow(const wchar_t* className, HWND owner, DWORD process);
/// The visible descendants of that class, in the window's order.
std::vector<HWND> childrenOf(HWND parent, const wchar_t* className);
/// A window's text through the system's marshalled WM_GETTEXT.
std::wstring remoteText(HWND window);
/// Where a click lands on a row of a list box: `x` pixels from the row's left edge.
LPARAM rowPoint(HWND list, int row, int x);
/// Active Accessibility's name for a child of an object: 0 for the object itself, rows from 1.
VARIANT child(LONG id);
