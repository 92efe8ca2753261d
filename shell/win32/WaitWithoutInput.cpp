// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitWithoutInput.h"

#include "Win32.h"

namespace {

struct Range {
    UINT first;
    UINT last;
};

/// The posted messages that stay queued, in increasing order: the message loop's end, the
/// mouse over the frame, raw input and the keyboard, the timers (with the system's own of the
/// caret's blink, 0x118) and gestures, the mouse, touch and pen, hovering, and hot keys.
constexpr Range kLeftQueued[] = {
    {WM_QUIT, WM_QUIT},
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
    {WM_INPUT_DEVICE_CHANGE, WM_KEYLAST},
    {WM_TIMER, WM_TIMER},
    {0x118, WM_GESTURENOTIFY},
    {WM_MOUSEFIRST, WM_MOUSELAST},
    {WM_POINTERDEVICECHANGE, WM_POINTERROUTEDRELEASED},
    {WM_NCMOUSEHOVER, WM_MOUSELEAVE},
    {WM_HOTKEY, WM_HOTKEY},
};

/// Windows takes a window for hung when its thread has not asked for messages for five seconds;
/// the wait asks at least this often even when nothing comes.
constexpr DWORD kAskEveryMs = 250;

void runPostedBetween(UINT first, UINT last)
{
    MSG message;
    // Without PM_QS_PAINT no WM_PAINT is made; sent messages are answered by every peek.
    while (PeekMessageW(&message, nullptr, first, last, PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE))
        DispatchMessageW(&message);
}

void runAllButInput()
{
    UINT first = 0;
    for (const Range& queued : kLeftQueued) {
        runPostedBetween(first, queued.first - 1);
        first = queued.last + 1;
    }
    runPostedBetween(first, ~UINT{0});
}

} // namespace

void waitWithoutInput(const std::function<bool()>& ended)
{
    for (;;) {
        runAllButInput();
        if (ended())
            return;
        // Wakes for what was sent or posted since the last peek, not for what the peeks left.
        MsgWaitForMultipleObjectsEx(0, nullptr, kAskEveryMs, QS_SENDMESSAGE | QS_POSTMESSAGE, 0);
    }
}
