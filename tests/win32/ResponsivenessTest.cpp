// SPDX-License-Identifier: GPL-3.0-or-later
// A command longer than the system's five seconds of patience: the window answers what is sent
// to it and is never reported hung, and a click made meanwhile waits until the command ends; what
// is sent to start a command or close the window runs after the end, and the session may not end
// meanwhile.

#include "ModalRecorder.h"
#include "Remote.h"
#include "TempDir.h"
#include "Window.h"
#include "common/Mailboxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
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

/// Calls `atStart` as List empties the list, before it makes the rows anew.
class ListStart {
public:
    ListStart(HWND list, std::function<void()> atStart) : list_(list), atStart_(std::move(atStart))
    {
        SetWindowSubclass(list_, procedure, 4, reinterpret_cast<DWORD_PTR>(this));
    }
    ~ListStart() { RemoveWindowSubclass(list_, procedure, 4); }
    ListStart(const ListStart&) = delete;
    ListStart& operator=(const ListStart&) = delete;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        if (message == LB_RESETCONTENT)
            reinterpret_cast<ListStart*>(self)->atStart_();
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND list_;
    std::function<void()> atStart_;
};

/// Dispatches what waited in the queue, as the message loop does between commands.
void takeQueuedMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

/// The window with the three messages listed and the second one ticked, ready for Execute!.
struct Listed {
    Listed() : mailbox(directory.write("Inbox", fixtures::kThreeMessages))
    {
        window.setPath(mailbox);
        window.command(List1);
        window.clickCheckBox(1);
    }

    TempDir directory;
    Window window;
    ModalRecorder user; // no error box is expected
    std::filesystem::path mailbox;
};

/// What a message sent from another thread during Execute! got back, and whether it got it
/// before Execute! ended.
struct Answer {
    LRESULT result = -1;
    bool beforeTheEnd = false;
};

/// Runs Execute!, made long, and sends the message once it has made its first repaint step;
/// `onAnswer` runs on the sending thread as the answer comes.
Answer sendDuringExecute(
    Window& window, UINT message, WPARAM wParam, const std::function<void()>& onAnswer = [] {})
{
    // Every line is a repaint step, 50 ms each.
    SlowBar bar(window.ProgressBar1, window.lista, std::chrono::milliseconds(50));
    std::atomic<bool> running{true};
    Answer answer;
    std::thread sender([&] {
        waitFor([&] { return bar.paints > 0; });
        DWORD_PTR result = 0;
        // Bounded, so that a send still waiting when the command has ended fails the test rather
        // than waiting for a thread that waits for this one.
        if (SendMessageTimeoutW(window.window, message, wParam, 0, SMTO_BLOCK, 5000, &result)) {
            answer = Answer{static_cast<LRESULT>(result), running};
            onAnswer();
        }
    });
    window.command(Execute1);
    running = false;
    sender.join();
    return answer;
}

TEST(Responsiveness, ListSentDuringExecuteRunsAfterIt)
{
    Listed listed;
    ASSERT_EQ(checkedRows(listed.window.lista), std::vector<int>{1});
    std::vector<int> checkedWhenListStarted{-1};
    const ListStart listStart(listed.window.lista, [&] { checkedWhenListStarted = checkedRows(listed.window.lista); });
    const Answer answer = sendDuringExecute(listed.window, WM_COMMAND, MAKEWPARAM(List1, 0));
    EXPECT_TRUE(answer.beforeTheEnd);
    // No List ran inside Execute!: the mailbox is as after Execute! alone, and the list kept its
    // tick until the List that waited for Execute!'s end made the rewritten mailbox's rows.
    EXPECT_EQ(readBytes(listed.mailbox), fixtures::kThreeMessagesWithoutSecondAttachment);
    EXPECT_EQ(checkedWhenListStarted, std::vector<int>{1});
    EXPECT_EQ(itemTexts(listed.window.lista).size(), 3u);
    EXPECT_EQ(checkedRows(listed.window.lista), std::vector<int>{});
    EXPECT_TRUE(listed.user.boxes.empty()) << listed.user.boxes.front().text;
}

struct CloseCase {
    const char* name;
    UINT message;
    WPARAM wParam;

    friend void PrintTo(const CloseCase& row, std::ostream* out) { *out << row.name; }
};

class CloseDuringExecute : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringExecute, ClosesTheWindowAfterTheMailboxIsRewritten)
{
    Listed listed;
    std::string mailboxAtTheClose;
    std::string progressAtTheClose;
    const DestroyWatch closed(listed.window.window, [&] {
        mailboxAtTheClose = readBytes(listed.mailbox);
        progressAtTheClose = textOf(listed.window.procent);
    });
    const Answer answer = sendDuringExecute(listed.window, GetParam().message, GetParam().wParam);
    EXPECT_TRUE(answer.beforeTheEnd);
    EXPECT_FALSE(IsWindow(listed.window.window));
    EXPECT_EQ(mailboxAtTheClose, fixtures::kThreeMessagesWithoutSecondAttachment);
    EXPECT_EQ(progressAtTheClose,
              std::to_string(std::count(fixtures::kThreeMessages.begin(), fixtures::kThreeMessages.end(), '\n')) +
                  " (100%)");
    EXPECT_TRUE(listed.user.boxes.empty()) << listed.user.boxes.front().text;
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseDuringExecute,
                         ::testing::Values(CloseCase{"Close", WM_CLOSE, 0},
                                           CloseCase{"SystemMenuClose", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const ::testing::TestParamInfo<CloseCase>& row) { return std::string(row.param.name); });

TEST(Responsiveness, SessionMayNotEndDuringExecute)
{
    Listed listed;
    const Answer answer = sendDuringExecute(listed.window, WM_QUERYENDSESSION, 0);
    EXPECT_TRUE(answer.beforeTheEnd);
    EXPECT_EQ(answer.result, FALSE);
    EXPECT_EQ(readBytes(listed.mailbox), fixtures::kThreeMessagesWithoutSecondAttachment);
    EXPECT_TRUE(listed.user.boxes.empty()) << listed.user.boxes.front().text;
    EXPECT_EQ(SendMessageW(listed.window.window, WM_QUERYENDSESSION, 0, 0), TRUE);
}

TEST(Responsiveness, ASessionEndedAnywayWaitsForExecuteToFinish)
{
    Listed listed;
    // The system ends the program once every window has answered WM_ENDSESSION.
    std::string mailboxWhenAnswered;
    const Answer answer =
        sendDuringExecute(listed.window, WM_ENDSESSION, TRUE, [&] { mailboxWhenAnswered = readBytes(listed.mailbox); });
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(mailboxWhenAnswered, fixtures::kThreeMessagesWithoutSecondAttachment);
    EXPECT_TRUE(listed.user.boxes.empty()) << listed.user.boxes.front().text;
    // The program ends with the session.
    EXPECT_FALSE(IsWindow(listed.window.window));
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
    takeQueuedMessages();
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{0});
}

} // namespace
