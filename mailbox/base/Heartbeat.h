// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace mailbox {

/// Called from every long stretch of a command (each read, write and wait), so that the window
/// can tell the system it is alive without taking input. Cheap: the window's clock decides how
/// often it acts.
class Heartbeat {
public:
    virtual void heartbeat() {}
    /// Whether heartbeat() does anything; a blocking call gets a thread of its own only then.
    virtual bool beating() const { return false; }

protected:
    ~Heartbeat() = default;
};

/// For a caller without a window.
Heartbeat& noHeartbeat();

/// Makes a call that can block for seconds (a sync on a slow disk, waits on a busy file) on a
/// thread of its own while this thread beats, and rethrows what it threw. Without a beating
/// heartbeat (the driver's), the call is made on this thread.
void whileBeating(Heartbeat& heartbeat, const std::function<void()>& call);

} // namespace mailbox
