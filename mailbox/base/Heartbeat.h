// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Controls.h"

#include <functional>

namespace mailbox {

/// Makes a call that can block for seconds (a sync on a slow disk, waits on a busy file) on a
/// thread of its own while this thread beats, and rethrows what it threw. Without a beating
/// heartbeat (the driver's), the call is made on this thread.
void whileBeating(Heartbeat& heartbeat, const std::function<void()>& call);

} // namespace mailbox
