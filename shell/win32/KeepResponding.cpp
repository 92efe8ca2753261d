// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeepResponding.h"

#include "Win32.h"

void keepResponding()
{
    // Peeking counts as reading the queue; with PM_NOREMOVE and a range of WM_NULL alone, only
    // sent messages are dispatched and nothing posted is taken out.
    MSG message;
    PeekMessageW(&message, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
}
