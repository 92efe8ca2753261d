// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandThread.h"

#include "PostedControls.h"

#include <memory>
#include <thread>

namespace shell {

namespace {

std::exception_ptr failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// Marks a work as running for as long as it lasts.
class RunningScope {
public:
    explicit RunningScope(bool& running) : running_(running) { running_ = true; }
    ~RunningScope() { running_ = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& running_;
};

} // namespace

CommandThread::CommandThread(WindowThread& window, Where where) : window_(window), where_(where) {}

std::exception_ptr CommandThread::run(mailbox::Controls& windowControls,
                                      const std::function<void(mailbox::Controls&)>& work)
{
    const RunningScope scope(running_);
    if (where_ == Where::callersThread)
        return failureOf([&] { work(windowControls); });
    return runOnOwnThread(windowControls, work);
}

std::exception_ptr CommandThread::runOnOwnThread(mailbox::Controls& windowControls,
                                                 const std::function<void(mailbox::Controls&)>& work)
{
    PostedControls posted(window_, windowControls);
    std::exception_ptr failure;
    // Set by the worker's last post: once it is seen, every call posted before it has run.
    const auto ended = std::make_shared<bool>(false);
    std::thread worker([&] {
        failure = failureOf([&] { work(posted); });
        // What the window's controls threw meanwhile is the command's failure already.
        failureOf([&] { posted.finish(); });
        window_.post([ended] { *ended = true; });
    });
    // Joined on every way out, so that the work never outlives what it was given.
    struct Joined {
        std::thread& thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined{worker};
    window_.waitForCommand([&ended] { return *ended; });
    worker.join();
    return failure ? failure : posted.windowFailure();
}

} // namespace shell
