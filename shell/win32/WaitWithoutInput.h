// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

/// The thread's message loop while a command's work runs elsewhere, until ended() is true: sent
/// messages are answered (a screen reader's WM_GETOBJECT, the system's checks that the window is
/// alive) and posted ones run (the command's progress, COM's calls from other apartments), but
/// the user's input and the timers stay queued for the message loop after the command, and
/// nothing paints but what is painted explicitly.
void waitWithoutInput(const std::function<bool()>& ended);
