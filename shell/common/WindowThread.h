// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace shell {

/// The thread that owns a window's controls, as a command's worker reaches it.
class WindowThread {
public:
    /// Callable from any thread: runs the call on the window's thread, after every call posted
    /// before it.
    virtual void post(std::function<void()> onWindowThread) = 0;
    /// Runs the window's own event loop until ended() is true, taking no input (keys, clicks and
    /// the wheel stay queued and are handled after the end), answering the window manager and
    /// painting only what the command posts. ended() is read on the window's thread.
    virtual void waitForCommand(const std::function<bool()>& ended) = 0;

protected:
    ~WindowThread() = default;
};

} // namespace shell
