// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a slow disk (reads of 30 ms per MiB, syncs at 20 MB/s, as a USB stick or an old
// laptop disk): through List and Execute! of a mailbox whose line count alone and whose sync
// alone each outlast the system's five seconds of patience, the window is never reported hung;
// nor is it through a single read that stalls seven seconds. During a command Windows is told why the session may not
// end; the reason goes with the command.

#include "SlowDisk.h"
#include "ImportPatch.h"
#include "ModalRecorder.h"
#include "TempDir.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

/// ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy as the window calls them (Wine has no
/// ShutdownBlockReasonQuery to ask): the reason the window has given and not withdrawn.
class ShutdownReasons {
public:
    /// A program that imports neither never gives a reason.
    ShutdownReasons()
    {
        try {
            create_.emplace("USER32.dll", "ShutdownBlockReasonCreate", reinterpret_cast<void*>(&created));
            destroy_.emplace("USER32.dll", "ShutdownBlockReasonDestroy", reinterpret_cast<void*>(&destroyed));
        } catch (const std::runtime_error&) {
        }
    }
    ~ShutdownReasons() { reasons().clear(); }

    /// The window's reason now, empty where it has none.
    static std::wstring of(HWND window)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        const auto found = reasons().find(window);
        return found == reasons().end() ? std::wstring() : found->second;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static std::map<HWND, std::wstring>& reasons()
    {
        static std::map<HWND, std::wstring> given;
        return given;
    }
    static BOOL WINAPI created(HWND window, LPCWSTR reason)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        reasons()[window] = reason;
        return TRUE;
    }
    static BOOL WINAPI destroyed(HWND window)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return reasons().erase(window) == 1;
    }

    std::optional<ImportPatch> create_;
    std::optional<ImportPatch> destroy_;
};

/// What a watcher saw of the window while a command ran.
struct Watched {
    Milliseconds took{0};
    Milliseconds longestHung{0};       ///< the longest stretch of IsHungAppWindow true
    Milliseconds longestUnanswered{0}; ///< the longest wait for an answer to WM_NULL
    std::wstring reasonMeanwhile;      ///< the shutdown block reason seen during the command
};

/// Runs the command on this thread while two others ask as the system does whether the window
/// hangs: one calls IsHungAppWindow every 100 ms, the other sends WM_NULL and waits for the answer.
Watched watch(Window& window, CommandId command)
{
    std::atomic<bool> running{true};
    Watched seen;
    std::thread asker([&] {
        std::optional<Clock::time_point> hungSince;
        while (running) {
            const auto now = Clock::now();
            if (IsHungAppWindow(window.window)) {
                if (!hungSince)
                    hungSince = now;
                seen.longestHung =
                    std::max(seen.longestHung, std::chrono::duration_cast<Milliseconds>(now - *hungSince));
            } else {
                hungSince.reset();
            }
            if (seen.reasonMeanwhile.empty())
                seen.reasonMeanwhile = ShutdownReasons::of(window.window);
            std::this_thread::sleep_for(Milliseconds(100));
        }
    });
    std::atomic<bool> senderDone{false};
    std::thread sender([&] {
        while (running) {
            DWORD_PTR answer = 0;
            const auto sent = Clock::now();
            // Bounded, so that a send still waiting when the command has ended cannot wait for
            // this thread's own join.
            SendMessageTimeoutW(window.window, WM_NULL, 0, 0, SMTO_BLOCK, 30'000, &answer);
            seen.longestUnanswered =
                std::max(seen.longestUnanswered, std::chrono::duration_cast<Milliseconds>(Clock::now() - sent));
            std::this_thread::sleep_for(Milliseconds(100));
        }
        senderDone = true;
    });
    const auto start = Clock::now();
    window.command(command);
    seen.took = std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
    running = false;
    // A send made just before the end is answered by the message loop's stand-in below.
    while (!senderDone) {
        MSG message;
        PeekMessageW(&message, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
        std::this_thread::sleep_for(Milliseconds(10));
    }
    sender.join();
    asker.join();
    return seen;
}

/// One MiB per message, each with a large base64 attachment: at 30 ms per MiB the line count of
/// 180 of them alone takes 5.4 s, and their rewrite, every line kept, syncs 9.5 s at 20 MB/s.
std::string mailboxOf(int messages)
{
    const std::string line = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3\n";
    std::string body;
    while (body.size() + line.size() <= (std::size_t{1} << 20))
        body += line;
    std::string mailbox;
    mailbox.reserve(static_cast<std::size_t>(messages + 1) << 20);
    for (int number = 0; number < messages; ++number) {
        const std::string n = std::to_string(number);
        mailbox += "From - Mon Jan 01 00:00:00 2007\nDate: Mon, 1 Jan 2007 10:00:" + n + " +0100\nSubject: Message " +
                   n + "\nContent-Type: multipart/mixed; boundary=\"B" + n + "\"\n\n--B" + n +
                   "\nContent-Type: application/octet-stream; name=\"data" + n +
                   ".bin\"\nContent-Transfer-Encoding: base64\n\n" + body + "--B" + n + "--\n\n";
    }
    return mailbox;
}

void report(const char* command, const Watched& seen)
{
    std::cout << command << ": " << seen.took.count() << " ms, longest hung stretch " << seen.longestHung.count()
              << " ms, longest unanswered WM_NULL " << seen.longestUnanswered.count() << " ms\n";
}

/// The window with the path of a mailbox of that many messages in its edit.
struct WindowOnAMailbox {
    explicit WindowOnAMailbox(int messages)
        : original(mailboxOf(messages)), mailbox(directory.write("Inbox", original))
    {
        window.setPath(mailbox);
    }

    TempDir directory;
    Window window;
    ModalRecorder user; // no error box is expected
    std::string original;
    std::filesystem::path mailbox;
};

TEST(SlowDisk, ListAndExecuteAreNeverHungAndGiveTheShutdownReason)
{
    WindowOnAMailbox on(180);
    auto& [directory, window, user, original, mailbox] = on;
    ASSERT_NE(window.window, nullptr);
    const ShutdownReasons reasons;
    SlowDisk disk(std::chrono::microseconds(30'000), 20'000'000);

    const Watched list = watch(window, List1);
    report("List", list);
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 180);
    const Watched execute = watch(window, Execute1);
    report("Execute!", execute);
    std::cout << "longest sync: " << disk.longestSyncMs << " ms\n";
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;

    // The disk was slow enough: two passes of more than five seconds each, and a sync as long.
    EXPECT_GT(list.took, Milliseconds(10'000));
    EXPECT_GT(disk.longestSyncMs, 5'000);
    EXPECT_EQ(list.longestHung, Milliseconds(0));
    EXPECT_EQ(execute.longestHung, Milliseconds(0));
    EXPECT_LT(list.longestUnanswered, Milliseconds(1'000));
    EXPECT_LT(execute.longestUnanswered, Milliseconds(1'000));
    EXPECT_EQ(utf8(list.reasonMeanwhile), "Quillmere is rewriting the mailbox");
    EXPECT_EQ(utf8(execute.reasonMeanwhile), "Quillmere is rewriting the mailbox");
    EXPECT_EQ(ShutdownReasons::of(window.window), L"");

    EXPECT_TRUE(readBytes(mailbox) == withCrLf(original)) << "the mailbox was not rewritten with every line kept";
}

TEST(SlowDisk, AReadThatStallsSevenSecondsLeavesTheWindowAnswering)
{
    WindowOnAMailbox on(4);
    auto& [directory, window, user, original, mailbox] = on;
    ASSERT_NE(window.window, nullptr);
    SlowDisk disk;

    // One read of each command does not come back for seven seconds: longer than the five after
    // which the system takes a window whose thread reads no messages for hung.
    constexpr Milliseconds stall(7'000);
    disk.stallNextRead(stall);
    const Watched list = watch(window, List1);
    report("List, one read stalled", list);
    EXPECT_TRUE(disk.waitForStall(Milliseconds(0)));
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 4);
    disk.stallNextRead(stall);
    const Watched execute = watch(window, Execute1);
    report("Execute!, one read stalled", execute);
    EXPECT_TRUE(disk.waitForStall(Milliseconds(0)));
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;

    for (const Watched* seen : {&list, &execute}) {
        EXPECT_GT(seen->took, stall);
        EXPECT_EQ(seen->longestHung, Milliseconds(0));
        EXPECT_LT(seen->longestUnanswered, Milliseconds(1'000));
    }
    EXPECT_TRUE(readBytes(mailbox) == withCrLf(original)) << "the mailbox was not rewritten with every line kept";
}

} // namespace
