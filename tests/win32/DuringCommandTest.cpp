// SPDX-License-Identifier: GPL-3.0-or-later
// What arrives while List or Execute! runs: a menu command, a popup command, a screen reader's
// default action on rows (through Active Accessibility, from a thread of its own) and a close,
// each sent while a read of the command stalls. The window answers each at once and holds it
// until the command's end: the command does what the driver does with the marks it started
// with, and the action takes effect after it. A close during an Execute! that fails waits until
// the user has read and dismissed the error box.

#include "ComApartment.h"
#include "ModalRecorder.h"
#include "Remote.h"
#include "SlowDisk.h"
#include "TempDir.h"
#include "Window.h"
#include "common/MenuCommands.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr int kMessages = 6;

/// Six messages, each with an attachment of 256 KiB.
std::string mailboxOfSix()
{
    std::string body;
    while (body.size() < (std::size_t{256} << 10))
        body += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3\n";
    std::string mailbox;
    for (int number = 0; number < kMessages; ++number) {
        const std::string n = std::to_string(number);
        mailbox += "From - Mon Jan 01 00:00:00 2007\nDate: Mon, 1 Jan 2007 10:00:0" + n + " +0100\nSubject: Message " +
                   n + "\nContent-Type: multipart/mixed; boundary=\"B" + n + "\"\n\n--B" + n +
                   "\nContent-Type: text/plain\n\nHello\n--B" + n +
                   "\nContent-Type: application/octet-stream; name=\"data" + n +
                   ".bin\"\nContent-Transfer-Encoding: base64\n\n" + body + "--B" + n + "--\n\n";
    }
    return mailbox;
}

struct DriverRun {
    std::string output;
    std::string errors;
};

/// quillmere-driver, beside this program, run with these steps as a process of its own.
DriverRun runDriver(const TempDir& directory, const std::vector<std::wstring>& steps)
{
    std::wstring commandLine = L"\"" + besideThisProgram(L"quillmere-driver.exe") + L"\"";
    for (const std::wstring& step : steps)
        commandLine += L" \"" + step + L"\"";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const std::filesystem::path outputFile = directory.path() / "driver-output";
    const std::filesystem::path errorFile = directory.path() / "driver-errors";
    HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE errors = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60'000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "the driver did not start: " << utf8(commandLine);
    }
    CloseHandle(output);
    CloseHandle(errors);
    DriverRun run{readBytes(outputFile), readBytes(errorFile)};
    std::filesystem::remove(outputFile);
    std::filesystem::remove(errorFile);
    return run;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Lets this thread take what waits for it, as the message loop does, until the condition holds
/// or 30 seconds have passed.
bool pumpUntil(const std::function<bool()>& condition)
{
    const auto bound = Clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (Clock::now() > bound)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_QUIT)
                DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(Milliseconds(10));
    }
    return true;
}

/// What the window shows: its rows and their ticks.
struct Shown {
    std::vector<std::string> items;
    std::vector<int> checked;
};

enum class Arrival { MenuCommand, PopupCommand, RowActions, Close };

/// The rows whose default action the screen reader takes, and the popup command sent.
const std::vector<int> kToggledRows{1, 2, 3};
constexpr CommandId kPopupCommand = Invertchecks1;

/// What arrives, for the command it arrives in.
struct Cell {
    const char* name;
    CommandId command;
    Arrival arrival;

    friend void PrintTo(const Cell& cell, std::ostream* out) { *out << cell.name; }

    /// The other menu command, sent during this one.
    CommandId otherCommand() const { return command == List1 ? Execute1 : List1; }

    /// The driver's steps for the command with the marks it started with, then the action where
    /// it changes the mailbox or the list's rows.
    std::vector<std::wstring> driverSteps(const std::filesystem::path& mailbox) const
    {
        std::vector<std::wstring> steps{L"path=" + mailbox.native(), L"list"};
        if (command == Execute1) {
            steps.push_back(L"check=0");
            steps.push_back(L"execute");
        }
        if (arrival == Arrival::MenuCommand)
            steps.push_back(otherCommand() == List1 ? L"list" : L"execute");
        steps.push_back(L"items");
        return steps;
    }

    /// The rows ticked once the action has taken effect after the command.
    std::vector<int> checkedAfter() const
    {
        std::vector<bool> checked(kMessages, false);
        checked[0] = command == Execute1;
        switch (arrival) {
        case Arrival::MenuCommand:
            // A List comes after Execute!, or Execute! after a List: either way List has made
            // the rows anew.
            checked.assign(kMessages, false);
            break;
        case Arrival::PopupCommand:
            checked.flip();
            break;
        case Arrival::RowActions:
            for (int row : kToggledRows)
                checked[static_cast<std::size_t>(row)] = !checked[static_cast<std::size_t>(row)];
            break;
        case Arrival::Close:
            break;
        }
        std::vector<int> rows;
        for (int row = 0; row < kMessages; ++row) {
            if (checked[static_cast<std::size_t>(row)])
                rows.push_back(row);
        }
        return rows;
    }
};

/// The thread of a client of the window: a screen reader, or a program that sends the window a
/// message. It takes the list's accessible object first, then, once the command's read stalls,
/// delivers the arrival and notes how long the window took to answer, the ticks the list shows
/// right after, and whether the command still ran then.
class Client {
public:
    Client(const Window& window, const Cell& cell, SlowDisk& disk, const std::atomic<bool>& commandRuns)
        : thread_([this, &window, cell, &disk, &commandRuns] { run(window, cell, disk, commandRuns); })
    {
    }
    ~Client() { thread_.join(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    bool delivered = false;
    bool answeredDuringTheCommand = false;
    Milliseconds answeredIn{0};
    std::vector<int> checkedMeanwhile;

private:
    void run(const Window& window, const Cell& cell, SlowDisk& disk, const std::atomic<bool>& commandRuns)
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IAccessible* list = nullptr;
        AccessibleObjectFromWindow(window.lista, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&list));
        ready = true;
        if (list && disk.waitForStall(Milliseconds(10'000))) {
            const auto start = Clock::now();
            delivered = deliver(window, cell, list);
            answeredIn = std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
            checkedMeanwhile = checkedRows(window.lista);
            answeredDuringTheCommand = commandRuns;
        }
        if (list)
            list->Release();
        CoUninitialize();
        done = true;
    }

    static bool deliver(const Window& window, const Cell& cell, IAccessible* list)
    {
        const auto send = [&](UINT message, WPARAM wParam) {
            DWORD_PTR result = 0;
            return SendMessageTimeoutW(window.window, message, wParam, 0, SMTO_BLOCK, 10'000, &result) != 0;
        };
        switch (cell.arrival) {
        case Arrival::MenuCommand:
            return send(WM_COMMAND, MAKEWPARAM(cell.otherCommand(), 0));
        case Arrival::PopupCommand:
            return send(WM_COMMAND, MAKEWPARAM(kPopupCommand, 0));
        case Arrival::RowActions: {
            bool taken = true;
            for (int row : kToggledRows)
                taken = list->accDoDefaultAction(child(row + 1)) == S_OK && taken; // rows count from child 1
            return taken;
        }
        case Arrival::Close:
            return send(WM_CLOSE, 0);
        }
        return false;
    }

    std::thread thread_;
};

class DuringCommand : public ::testing::TestWithParam<Cell> {};

TEST_P(DuringCommand, IsAnsweredAtOnceAndTakesEffectAfterTheEnd)
{
    const Cell& cell = GetParam();
    const ComApartment apartment;
    TempDir directory;
    Window window;
    ModalRecorder user; // no error box is expected
    ASSERT_NE(window.window, nullptr);
    const std::string original = mailboxOfSix();
    const auto mailbox = directory.write("Inbox", original);
    window.setPath(mailbox);
    window.command(List1);
    ASSERT_EQ(itemTexts(window.lista).size(), static_cast<std::size_t>(kMessages));
    window.clickCheckBox(0);

    // The driver, with the same marks, on a copy.
    const auto copy = directory.write("Copy", original);
    const DriverRun driver = runDriver(directory, cell.driverSteps(copy));
    ASSERT_EQ(driver.errors, "");
    const std::vector<std::string> driverItems = linesOf(driver.output);
    ASSERT_EQ(driverItems.size(), static_cast<std::size_t>(kMessages));

    SlowDisk disk;
    std::optional<Shown> shownAtTheEnd;
    const DestroyWatch destroyed(window.window, [&] {
        shownAtTheEnd = Shown{itemTexts(window.lista), checkedRows(window.lista)};
    });
    std::atomic<bool> commandRuns{true};
    {
        Client client(window, cell, disk, commandRuns);
        ASSERT_TRUE(pumpUntil([&] { return client.ready.load(); }));
        disk.stallNextRead(Milliseconds(2'000));
        window.command(cell.command);
        commandRuns = false;
        // What the window held, or left queued, runs now at the latest, as between commands.
        ASSERT_TRUE(pumpUntil([&] { return client.done.load(); }));
        pumpUntil([] { return true; });
        std::cout << cell.name << ": answered in " << client.answeredIn.count() << " ms\n";
        EXPECT_TRUE(client.delivered);
        EXPECT_TRUE(client.answeredDuringTheCommand);
        EXPECT_LT(client.answeredIn, Milliseconds(1'000));
        // Nothing was ticked meanwhile: List may have emptied the list, no more.
        for (int row : client.checkedMeanwhile)
            EXPECT_EQ(row, 0) << "ticked while the command ran";
    }
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;

    EXPECT_TRUE(readBytes(mailbox) == readBytes(copy)) << "the mailbox is not what the driver made of it";
    const bool closes = cell.arrival == Arrival::Close;
    EXPECT_EQ(IsWindow(window.window) == FALSE, closes);
    const Shown shown = shownAtTheEnd ? *shownAtTheEnd : Shown{itemTexts(window.lista), checkedRows(window.lista)};
    EXPECT_EQ(shown.items, driverItems);
    EXPECT_EQ(shown.checked, cell.checkedAfter());
}

INSTANTIATE_TEST_SUITE_P(Table, DuringCommand,
                         ::testing::Values(Cell{"MenuCommandDuringList", List1, Arrival::MenuCommand},
                                           Cell{"PopupCommandDuringList", List1, Arrival::PopupCommand},
                                           Cell{"RowActionsDuringList", List1, Arrival::RowActions},
                                           Cell{"CloseDuringList", List1, Arrival::Close},
                                           Cell{"MenuCommandDuringExecute", Execute1, Arrival::MenuCommand},
                                           Cell{"PopupCommandDuringExecute", Execute1, Arrival::PopupCommand},
                                           Cell{"RowActionsDuringExecute", Execute1, Arrival::RowActions},
                                           Cell{"CloseDuringExecute", Execute1, Arrival::Close}),
                         [](const ::testing::TestParamInfo<Cell>& cell) { return std::string(cell.param.name); });

/// The error box over the window, read and dismissed as a user does: it is looked for once the
/// close has been sent, read, left up for a moment and answered with its OK button.
struct ErrorBoxUser {
    bool closeAnswered = false;
    bool seen = false;
    std::wstring text;
    bool windowThereWhileUp = false; ///< the window was still there after the box had stood a while
    bool dismissed = false;
};

TEST(DuringCommand, ACloseDuringAFailingExecuteWaitsForTheErrorBoxToBeDismissed)
{
    TempDir directory;
    Window window;
    ASSERT_NE(window.window, nullptr);
    const std::string original = mailboxOfSix();
    const auto mailbox = directory.write("Inbox", original);
    window.setPath(mailbox);
    window.command(List1);
    window.clickCheckBox(1);
    // Another program reads the mailbox without letting it be deleted, so the replacement fails
    // once its waits are over; the driver meets the same error.
    HANDLE held = CreateFileW(mailbox.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const DriverRun driver = runDriver(directory, {L"path=" + mailbox.native(), L"list", L"check=1", L"execute"});
    ASSERT_NE(driver.errors, "");

    SlowDisk disk;
    bool destroyed = false;
    bool errorBoxUpAtTheEnd = false;
    const DestroyWatch destroyWatch(window.window, [&] {
        destroyed = true;
        errorBoxUpAtTheEnd = findWindow(L"#32770", window.window, GetCurrentProcessId()) != nullptr;
    });
    ErrorBoxUser user;
    std::atomic<bool> userDone{false};
    disk.stallNextRead(Milliseconds(1'000));
    std::thread userThread([&] {
        if (disk.waitForStall(Milliseconds(10'000))) {
            DWORD_PTR result = 0;
            user.closeAnswered = SendMessageTimeoutW(window.window, WM_CLOSE, 0, 0, SMTO_BLOCK, 10'000, &result) != 0;
            // The real message box, as the error box shows it: modal over the window.
            HWND box = nullptr;
            user.seen = waitFor([&] { return (box = findWindow(L"#32770", window.window, GetCurrentProcessId())); });
            if (user.seen) {
                for (HWND label : childrenOf(box, L"Static"))
                    user.text += remoteText(label);
                std::this_thread::sleep_for(Milliseconds(500));
                user.windowThereWhileUp = IsWindow(window.window) && IsWindow(box);
                const std::vector<HWND> buttons = childrenOf(box, L"Button");
                if (buttons.size() == 1)
                    PostMessageW(buttons.front(), BM_CLICK, 0, 0);
                user.dismissed = waitFor([&] { return !IsWindow(box); });
            }
        }
        userDone = true;
    });
    window.command(Execute1);
    pumpUntil([&] { return userDone.load(); });
    userThread.join();
    pumpUntil([] { return true; });
    CloseHandle(held);

    EXPECT_TRUE(user.closeAnswered);
    ASSERT_TRUE(user.seen) << "no error box was shown";
    EXPECT_EQ(utf8(user.text) + "\n", driver.errors);
    EXPECT_TRUE(user.windowThereWhileUp);
    EXPECT_TRUE(user.dismissed);
    // Then the close took effect.
    EXPECT_FALSE(IsWindow(window.window));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(errorBoxUpAtTheEnd);
    EXPECT_TRUE(readBytes(mailbox) == original) << "the mailbox changed";
}

} // namespace
