// SPDX-License-Identifier: GPL-3.0-or-later
#include "PostedCalls.h"

#include <utility>

void PostedCalls::post(HWND window, UINT message, std::function<void()> call)
{
    {
        // post may run on any thread, so the queue is only touched under the lock.
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(call));
    }
    // Posted after the lock is released; each call queued posts exactly one message.
    PostMessageW(window, message, 0, 0);
}

void PostedCalls::runNext()
{
    std::function<void()> call;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Another program may post the window the same message.
        if (queued_.empty())
            return;
        call = std::move(queued_.front());
        queued_.pop_front();
    }
    // Runs outside the lock, so the call may itself post further calls.
    call();
}
