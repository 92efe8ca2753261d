// SPDX-License-Identifier: GPL-3.0-or-later
// A command longer than the system's five seconds of patience: the window answers what is sent
// to it and is never reported hung, and a click made meanwhile waits until the command ends.

#include "ModalRecorder.h"
#include "Remote.h"
#include "TempDir.h"
#include "Window.h"
#include "common/Mailboxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

/// Stands in for the progress bar's painting: each paint takes `pause`, and records whether the
/// list's first row was ticked at that moment.
class SlowBar {
public:
    SlowBar(HWND bar, HWND list, std::chrono::milliseconds pause) : bar_(bar), list_(list), pause_(pause)
    {
        SetWindowSubclass(bar_, procedure, 3, reinterpret_cast<DWORD_PTR>(this));
    }
    ~SlowBar() { RemoveWindowSubclass(bar_, procedure, 3); }
    SlowBar(const SlowBar&) = delete;
    SlowBar& operator=(const SlowBar&) = delete;

    std::atomic<int> paints{0};
    std::atomic<int> paintsWithFirstRowTicked{0};

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        auto* bar = reinterpret_cast<SlowBar*>(self);
        if (message == WM_PAINT) {
            std::this_thread::sleep_for(bar->pause_);
            if (SendMessageW(bar->list_, LB_GETITEMDATA, 0, 0) == 1)
                ++bar->paintsWithFirstRowTicked;
            ++bar->paints;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND bar_;
    HWND list_;
    std::chrono::milliseconds pause_;
};

std::string withCrLf(const std::string& text)
{
    std::string converted;
    for (char byte : text)
        converted += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    return converted;
}

TEST(Responsiveness, LongExecuteIsNeverHungAndLeavesAClickQueuedUntilItEnds)
{
    TempDir directory;
    Window window;
    ModalRecorder user; // no error box is expected
    ASSERT_NE(window.window, nullptr);
    const auto mailbox = directory.write("Inbox", fixtures::kThreeMessages);
    window.setPath(mailbox);
    window.command(List1);
    ASSERT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 3);

    // Every line of this mailbox is a repaint step: seven seconds in all, more than the five after
    // which the system takes a window for hung.
    SlowBar bar(window.ProgressBar1, window.lista, std::chrono::milliseconds(200));
    std::atomic<bool> running{true};
    bool everHung = false;
    bool sentMessagesAnswered = true;
    int probes = 0;
    const LPARAM firstBox = rowPoint(window.lista, 0, 6);
    std::thread watcher([&] {
        waitFor([&] { return bar.paints > 0; });
        // The user ticks the first row while the command runs.
        PostMessageW(window.lista, WM_LBUTTONDOWN, MK_LBUTTON, firstBox);
        PostMessageW(window.lista, WM_LBUTTONUP, 0, firstBox);
        while (running) {
            everHung = everHung || IsHungAppWindow(window.window);
            DWORD_PTR answer = 0;
            // A send still waiting when the command ends waits for the test's own end instead.
            if (!SendMessageTimeoutW(window.window, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer) && running)
                sentMessagesAnswered = false;
            ++probes;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    window.command(Execute1);
    const auto took = std::chrono::steady_clock::now() - start;
    running = false;
    watcher.join();

    EXPECT_GT(took, std::chrono::seconds(6));
    EXPECT_GE(probes, 10);
    EXPECT_FALSE(everHung);
    EXPECT_TRUE(sentMessagesAnswered);
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
    // The click came after the command had read the check marks, and took no effect meanwhile.
    EXPECT_EQ(bar.paintsWithFirstRowTicked, 0);
    EXPECT_EQ(readBytes(mailbox), withCrLf(fixtures::kThreeMessages));
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{});
    // Then the window takes it, as the message loop does between commands.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{0});
}

} // namespace
