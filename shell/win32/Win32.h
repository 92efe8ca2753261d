// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows API as the window uses it: wide functions, no min and max macros, and the calls of
// Windows 10 1607 and later (per-monitor DPI).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <commdlg.h>
