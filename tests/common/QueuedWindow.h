// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/MenuCommands.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/// A window for the menu bar's commands: its path edit holds `path`, its error box records every
/// message it shows, its open command puts `chosen` into the path edit, and its thread is the
/// test's, with a queue of posted calls that waitForCommand runs in order, as an event loop does.
/// `meanwhile` runs once, on the window's thread, after the first posted call of the next command
/// on its own thread: what arrives while the command runs.
class QueuedWindow : public shell::CommandWindow {
public:
    void Open1Click() override
    {
        if (openFailure)
            openFailure();
        path = chosen;
    }
    std::filesystem::path mailboxPath() const override { return path; }
    void showError(std::string_view message) override { errors.emplace_back(message); }
    void commandStarts() override { hooks.emplace_back("starts"); }
    void commandEnds() override { hooks.emplace_back("ends"); }

    void post(std::function<void()> onWindowThread) override
    {
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(onWindowThread));
        arrived_.notify_one();
    }

    void waitForCommand(const std::function<bool()>& ended) override
    {
        ++waits;
        bool first = true;
        while (!ended()) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex_);
                arrived_.wait(lock, [this] { return !posted_.empty(); });
                next = std::move(posted_.front());
                posted_.pop_front();
            }
            next();
            if (std::exchange(first, false) && meanwhile)
                std::exchange(meanwhile, nullptr)();
        }
    }

    std::filesystem::path path;
    std::filesystem::path chosen;
    std::function<void()> openFailure;
    std::function<void()> meanwhile;
    std::vector<std::string> errors;
    std::vector<std::string> hooks; ///< "starts" and "ends", in order
    int waits = 0;                  ///< how often the window waited for a command
    const std::thread::id thread = std::this_thread::get_id();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> posted_;
};
