// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

/// Holds back the system's suspend and shutdown (logind's inhibitor lock) and the session's end
/// (the desktop portal's logout inhibitor) between hold() and release(), and at the latest until
/// it is destroyed. The D-Bus calls run on a thread of its own, so that a bus that does not
/// answer never stops the caller; where there is no bus, no logind or no portal, that hold is
/// simply not taken.
class SessionEndHold {
public:
    SessionEndHold();
    ~SessionEndHold();
    SessionEndHold(const SessionEndHold&) = delete;
    SessionEndHold& operator=(const SessionEndHold&) = delete;

    /// Asks for both holds and returns at once.
    void hold();
    /// Lets go of both, or of the asking for them, and returns at once.
    void release();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool wanted_ = false; ///< what the caller asked for last
    bool ending_ = false; ///< the thread lets go and ends
    std::thread thread_;  ///< the one thread that talks to the buses
};
