// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowThread.h"
#include "mailbox/commands/Controls.h"

#include <exception>
#include <functional>

namespace shell {

/// Where List's and Execute!'s whole work runs (the count, the scan, the removal, the writes, the
/// sync and the replacement), one command at a time.
class CommandThread {
public:
    enum class Where {
        /// A thread of the program's own, while the window's thread waits in its event loop; the
        /// work reaches the window's controls through PostedControls.
        ownThread,
        /// The caller's thread, on the window's controls themselves: the driver's, whose one
        /// thread the fault tests trace.
        callersThread,
    };

    CommandThread(WindowThread& window, Where where);

    /// Runs the work to its end on the window's controls, as `where` says, and returns what it
    /// threw, or what the window's controls threw under it. Called on the window's thread.
    std::exception_ptr run(mailbox::Controls& windowControls, const std::function<void(mailbox::Controls&)>& work);
    /// Whether a work runs; false again once run() returns.
    bool running() const { return running_; }

private:
    std::exception_ptr runOnOwnThread(mailbox::Controls& windowControls,
                                      const std::function<void(mailbox::Controls&)>& work);

    WindowThread& window_;
    Where where_;
    bool running_ = false;
};

} // namespace shell
