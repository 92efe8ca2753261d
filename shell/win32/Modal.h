// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <functional>

/// The modal dialogs of the system, each through one call that a test can take over: while a
/// stand-in is installed it gets the dialog's full description instead of the user and returns
/// the dialog's result. An empty stand-in brings the real dialog back.

using MessageBoxStandIn = std::function<int(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)>;
using OpenDialogStandIn = std::function<BOOL(OPENFILENAMEW& dialog)>;

/// MessageBoxW, or the stand-in.
int showMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
/// GetOpenFileNameW, or the stand-in.
BOOL showOpenDialog(OPENFILENAMEW& dialog);

void setMessageBoxStandIn(MessageBoxStandIn standIn);
void setOpenDialogStandIn(OpenDialogStandIn standIn);
