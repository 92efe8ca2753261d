// SPDX-License-Identifier: GPL-3.0-or-later
#include "PostedCalls.h"

void PostedCalls::post(std::function<void()> call)
{
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // By name, so that what crosses in the toolkit's event is the toolkit's own: one event a call.
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void PostedCalls::runNext()
{
    std::function<void()> next;
    {
        const std::lock_guard lock(mutex_);
        if (calls_.empty())
            return;
        next = std::move(calls_.front());
        calls_.pop_front();
    }
    next();
}
