// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

/// The main window's messages of its own.
enum WindowMessage : UINT {
    /// Runs the calls posted to the window's thread (PostedCalls).
    kRunPostedCalls = WM_APP,
    /// Sent by the check list to its window, on the window's thread, for an accessibility
    /// client's action on the list, which passes the window's gate: lParam points to the
    /// std::function<void()> to run.
    kListAction,
};
