// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <deque>
#include <functional>
#include <mutex>

/// Calls made on any thread to run on a window's thread, in the order they were made: each is
/// queued and the window posted a message of its own, which runs the first call queued. One call
/// per message lets the window's thread answer what is sent to it between two calls.
class PostedCalls {
public:
    /// Queues the call; the window runs it once `message` reaches it.
    void post(HWND window, UINT message, std::function<void()> call);
    /// Runs the first call queued; on the window's thread, for the message.
    void runNext();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queued_;
};
