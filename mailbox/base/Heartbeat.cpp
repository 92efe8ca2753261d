// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/Heartbeat.h"

#include <chrono>
#include <future>
#include <thread>

namespace mailbox {

namespace {

/// Well within the quarter second that a window may go without a heartbeat.
constexpr std::chrono::milliseconds kBeatEvery{40};

struct Silent final : Heartbeat {};

} // namespace

Heartbeat& noHeartbeat()
{
    static Silent silent;
    return silent;
}

void whileBeating(Heartbeat& heartbeat, const std::function<void()>& call)
{
    if (!heartbeat.beating()) {
        call();
        return;
    }
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    // Joined on every way out: a heartbeat that throws still waits for the call's end.
    struct Joined {
        std::thread& thread;
        ~Joined() { thread.join(); }
    } joined{worker};
    while (done.wait_for(kBeatEvery) != std::future_status::ready)
        heartbeat.heartbeat();
    done.get();
}

} // namespace mailbox
