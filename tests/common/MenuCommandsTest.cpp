// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar's commands as every window runs them, on a thread of their own and on the
// caller's: the path (and Execute!'s marks) are read as each command starts, the core's command
// runs to its end while the window's thread only takes what it posts, an error goes to the error
// box with its own text under the full-stop rule, and the window goes on.

#include "common/MenuCommands.h"
#include "HeadlessControls.h"
#include "Mailboxes.h"
#include "QueuedWindow.h"
#include "SystemReasons.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace {

using shell::CommandThread;
using shell::MenuCommand;

/// Controls whose list fails as the scan clears it, as a platform's list may.
class FailingControls : public HeadlessControls {
public:
    explicit FailingControls(std::function<void()> failure) : failure_(std::move(failure)) {}
    void clearItems() override { failure_(); }

private:
    std::function<void()> failure_;
};

/// Headless controls that note the thread of every call the core makes of them.
class ThreadNotingControls : public HeadlessControls {
public:
    void clearItems() override
    {
        threads.push_back(std::this_thread::get_id());
        HeadlessControls::clearItems();
    }
    void addItem(std::string_view text) override
    {
        threads.push_back(std::this_thread::get_id());
        HeadlessControls::addItem(text);
    }
    void setPosition(int position) override
    {
        threads.push_back(std::this_thread::get_id());
        HeadlessControls::setPosition(position);
    }
    void setCaption(mailbox::Label label, std::string_view text) override
    {
        threads.push_back(std::this_thread::get_id());
        HeadlessControls::setCaption(label, text);
    }
    void repaint(mailbox::Control control) override
    {
        threads.push_back(std::this_thread::get_id());
        HeadlessControls::repaint(control);
    }

    std::vector<std::thread::id> threads;
};

std::vector<std::string> itemTexts(const HeadlessControls& controls)
{
    std::vector<std::string> texts;
    for (const HeadlessControls::Item& item : controls.items)
        texts.push_back(item.text);
    return texts;
}

std::string whereName(const testing::TestParamInfo<CommandThread::Where>& where)
{
    return where.param == CommandThread::Where::ownThread ? "OnItsOwnThread" : "OnTheCallersThread";
}

const std::vector<std::string> kThreeItems(std::begin(fixtures::kThreeItems), std::end(fixtures::kThreeItems));
constexpr CommandThread::Where kBothWheres[] = {CommandThread::Where::ownThread, CommandThread::Where::callersThread};

/// A message of `lines` lines in all.
std::string messageOfLines(int lines)
{
    std::string mailbox = "Date: Mon, 1 Jan 2007 10:00:00 +0100\n";
    for (int line = 1; line < lines; ++line)
        mailbox += "body line\n";
    return mailbox;
}

class MenuCommandsTest : public ::testing::TestWithParam<CommandThread::Where> {
protected:
    QueuedWindow window;
    HeadlessControls controls;
    mailbox::Table table; // the fixture lives on the heap
    shell::MenuCommands commands{window, controls, table, GetParam()};
    TempDir directory;
};

TEST_P(MenuCommandsTest, ListAndExecuteReadThePathAsEachStarts)
{
    const std::filesystem::path listed = directory.write("Listed", fixtures::kThreeMessages);
    const std::filesystem::path executed = directory.write("Executed", fixtures::kThreeMessages);
    window.path = listed;
    commands.run(MenuCommand::List1);
    EXPECT_EQ(itemTexts(controls), kThreeItems);
    EXPECT_EQ(controls.ilosc, "3");

    controls.items[1].checked = true;
    window.path = executed;
    commands.run(MenuCommand::Execute1);
    EXPECT_EQ(readBytes(executed), fixtures::kThreeMessagesWithoutSecondAttachment);
    EXPECT_EQ(readBytes(listed), fixtures::kThreeMessages);
    EXPECT_EQ(window.errors, std::vector<std::string>{});
    EXPECT_EQ(window.hooks, (std::vector<std::string>{"starts", "ends", "starts", "ends"}));
}

TEST_P(MenuCommandsTest, OpenPutsTheChosenPathWhereTheNextListReadsIt)
{
    window.path = directory.path() / "typed";
    window.chosen = directory.write("Chosen", fixtures::kThreeMessages);
    commands.run(MenuCommand::Open1);
    commands.run(MenuCommand::List1);
    EXPECT_EQ(itemTexts(controls), kThreeItems);
    EXPECT_EQ(window.errors, std::vector<std::string>{});
    EXPECT_EQ(window.hooks, (std::vector<std::string>{"starts", "ends"}));
}

// On its own thread the work reaches the window's controls only through posted calls, which the
// window's thread runs while it waits; they show what the same commands show on one thread.
TEST_P(MenuCommandsTest, TheControlsAreCalledOnTheWindowsThreadWithEachStepsValues)
{
    const std::string mailbox = messageOfLines(1050) + fixtures::kThreeMessages;
    window.path = directory.write("Inbox", mailbox);
    ThreadNotingControls noted;
    shell::MenuCommands noting(window, noted, table, GetParam());
    noting.run(MenuCommand::List1);
    noted.items[2].checked = true;
    noting.run(MenuCommand::Execute1);
    EXPECT_EQ(window.waits, GetParam() == CommandThread::Where::ownThread ? 2 : 0);
    ASSERT_FALSE(noted.threads.empty());
    EXPECT_EQ(noted.threads, std::vector<std::thread::id>(noted.threads.size(), window.thread));

    const std::filesystem::path copy = directory.write("Copy", mailbox);
    HeadlessControls alone;
    const auto aloneTable = std::make_unique<mailbox::Table>();
    const mailbox::ScannedFile scanned = mailbox::scan(copy, alone, *aloneTable);
    alone.items[2].checked = true;
    mailbox::removeAttachments(copy, alone, *aloneTable, alone.marks(), scanned);
    EXPECT_EQ(readBytes(window.path), readBytes(copy));
    EXPECT_EQ(itemTexts(noted), itemTexts(alone));
    ASSERT_EQ(noted.repaints.size(), alone.repaints.size());
    for (std::size_t i = 0; i < alone.repaints.size(); ++i) {
        EXPECT_EQ(noted.repaints[i].control, alone.repaints[i].control) << i;
        EXPECT_EQ(noted.repaints[i].position, alone.repaints[i].position) << i;
        EXPECT_EQ(noted.repaints[i].caption, alone.repaints[i].caption) << i;
    }
    EXPECT_EQ(std::tie(noted.ilosc, noted.procent, noted.z, noted.bar),
              std::tie(alone.ilosc, alone.procent, alone.z, alone.bar));
}

struct FailureCase {
    const char* name;
    MenuCommand command;
    const char* file; ///< in the test's directory; "" for the directory itself
    int reason;       ///< the system's error code
};

const FailureCase kFailureCases[] = {
    {"ListOfAMissingFile", MenuCommand::List1, "Missing", reasons::kMissingFile},
    {"ExecuteOfAMissingFile", MenuCommand::Execute1, "Missing", reasons::kMissingFile},
    {"ListOfAFolder", MenuCommand::List1, "", reasons::kDirectory},
};

TEST_P(MenuCommandsTest, CoreErrorsGoToTheErrorBoxAndTheWindowGoesOn)
{
    const std::filesystem::path good = directory.write("Good", fixtures::kThreeMessages);
    for (const FailureCase& row : kFailureCases) {
        window.errors.clear();
        const std::filesystem::path bad = *row.file ? directory.path() / row.file : directory.path();
        window.path = bad;
        commands.run(row.command);
        ASSERT_EQ(window.errors, std::vector<std::string>{shell::errorBoxText(
                                     mailbox::cannotOpen(bad, mailbox::systemReason(row.reason)).what())})
            << row.name;
        EXPECT_EQ(window.errors.front().back(), '.') << row.name;

        // The next command runs as if nothing had happened.
        window.path = good;
        commands.run(MenuCommand::List1);
        EXPECT_EQ(itemTexts(controls), kThreeItems) << row.name;
        EXPECT_EQ(window.errors.size(), 1U) << row.name;
    }
}

struct ThrowCase {
    const char* name;
    std::function<void()> failure;
    const char* shown;
};

const ThrowCase kThrowCases[] = {
    {"StandardException", [] { throw std::runtime_error("The list is full"); }, "The list is full."},
    {"OtherException", [] { throw 42; }, "Unknown error."},
};

TEST_P(MenuCommandsTest, ErrorsOfTheControlsGoToTheErrorBox)
{
    window.path = directory.write("Inbox", fixtures::kThreeMessages);
    for (const ThrowCase& row : kThrowCases) {
        window.errors.clear();
        FailingControls failing(row.failure);
        shell::MenuCommands failingCommands(window, failing, table, GetParam());
        failingCommands.run(MenuCommand::List1);
        failingCommands.run(MenuCommand::List1);
        EXPECT_EQ(window.errors, (std::vector<std::string>{row.shown, row.shown})) << row.name;
        EXPECT_TRUE(failing.items.empty()) << row.name << ": the command ended at the failure";
    }
}

TEST_P(MenuCommandsTest, ErrorsOfTheOpenDialogGoToTheErrorBox)
{
    for (const ThrowCase& row : kThrowCases) {
        window.errors.clear();
        window.path = "typed";
        window.chosen = "chosen";
        window.openFailure = row.failure;
        commands.run(MenuCommand::Open1);
        EXPECT_EQ(window.errors, std::vector<std::string>{row.shown}) << row.name;
        EXPECT_EQ(window.path, "typed") << row.name;
    }
}

/// A window and its controls that note, at each call, whether a command runs: the core's calls
/// of the controls, and the window's dialog and error box.
class WatchingWindow : public QueuedWindow, public HeadlessControls {
public:
    void Open1Click() override
    {
        atDialogOrBox.push_back(commands->running());
        QueuedWindow::Open1Click();
    }
    void showError(std::string_view text) override
    {
        atDialogOrBox.push_back(commands->running());
        QueuedWindow::showError(text);
    }
    void clearItems() override
    {
        atControls.push_back(commands->running());
        HeadlessControls::clearItems();
    }
    void repaint(mailbox::Control control) override
    {
        atControls.push_back(commands->running());
        HeadlessControls::repaint(control);
    }

    const shell::MenuCommands* commands = nullptr;
    std::vector<bool> atControls, atDialogOrBox;
};

// The dialog and the error box take input themselves: no command runs then.
TEST_P(MenuCommandsTest, RunningThroughListAndExecuteAndNotAtTheirErrorBox)
{
    WatchingWindow watching;
    shell::MenuCommands watched(watching, watching, table, GetParam());
    watching.commands = &watched;
    watching.path = directory.write("Inbox", fixtures::kThreeMessages);
    watching.chosen = watching.path;

    for (const MenuCommand command : {MenuCommand::List1, MenuCommand::Execute1}) {
        watching.atControls.clear();
        watched.run(command);
        EXPECT_FALSE(watched.running());
        ASSERT_FALSE(watching.atControls.empty());
        EXPECT_EQ(watching.atControls, std::vector<bool>(watching.atControls.size(), true));
    }
    EXPECT_EQ(watching.errors, std::vector<std::string>{});

    watched.run(MenuCommand::Open1);
    watching.path = directory.path() / "Missing";
    watched.run(MenuCommand::List1);
    watched.run(MenuCommand::Execute1);
    EXPECT_EQ(watching.errors.size(), 2U);
    EXPECT_EQ(watching.atDialogOrBox, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(watched.running());
}

INSTANTIATE_TEST_SUITE_P(MenuCommands, MenuCommandsTest, ::testing::ValuesIn(kBothWheres), whereName);

/// What arrives while Execute! runs on its own thread, at its first posted call: each waits for
/// its end, and its error box, and then runs in the order it came; Execute! removes what was
/// ticked as it started.
class ArrivalsDuringExecute : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.path = directory.write("Inbox", fixtures::kThreeMessages);
        commands.run(MenuCommand::List1);
        controls.items[1].checked = true;
    }

    /// Every item ticked, as the popup's Check selected with all selected would.
    void tickAll()
    {
        log.emplace_back("tick all");
        for (auto& item : controls.items)
            item.checked = true;
    }

    QueuedWindow window;
    HeadlessControls controls;
    mailbox::Table table;
    shell::MenuCommands commands{window, controls, table, CommandThread::Where::ownThread};
    TempDir directory;
    std::vector<std::string> log;
};

TEST_F(ArrivalsDuringExecute, WaitForItsEndInTheirOrder)
{
    using Arrival = shell::CommandGate::Arrival;
    window.meanwhile = [&] {
        EXPECT_TRUE(commands.gate().shut());
        EXPECT_FALSE(commands.gate().arrive(Arrival::popupCommand, [&] { tickAll(); }));
        commands.run(MenuCommand::Execute1);
        EXPECT_FALSE(commands.gate().arrive(Arrival::listAction, [&] { log.emplace_back("row toggled"); }));
        EXPECT_TRUE(log.empty());
    };
    commands.run(MenuCommand::Execute1);
    window.meanwhile = nullptr;
    // The first Execute! took only message 1's mark; the one held ran after the ticks.
    EXPECT_EQ(log, (std::vector<std::string>{"tick all", "row toggled"}));
    EXPECT_EQ(readBytes(window.path), fixtures::kThreeMessagesWithoutAttachments);
    EXPECT_EQ(window.hooks, (std::vector<std::string>{"starts", "ends", "starts", "ends", "starts", "ends"}));
    EXPECT_FALSE(commands.gate().shut());
}

TEST_F(ArrivalsDuringExecute, RunAfterItsErrorBoxAndNothingAfterAClose)
{
    using Arrival = shell::CommandGate::Arrival;
    window.path = directory.path() / "Missing";
    window.meanwhile = [&] {
        commands.gate().arrive(Arrival::popupCommand, [&] { tickAll(); });
        commands.gate().arrive(Arrival::close, [&] {
            log.emplace_back("closed after " + std::to_string(window.errors.size()) + " error box");
        });
        commands.gate().arrive(Arrival::menuCommand, [&] { log.emplace_back("after the close"); });
    };
    commands.run(MenuCommand::Execute1);
    EXPECT_EQ(log, (std::vector<std::string>{"tick all", "closed after 1 error box"}));
    EXPECT_EQ(window.hooks.back(), "ends");
}

TEST(ErrorBoxText, AddsFullStopAfterBytesGreaterThanFullStop)
{
    struct Case {
        std::string_view message, shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"ends in a digit 7", "ends in a digit 7."},
        {"ends in a stop.", "ends in a stop."},
        {"List index out of bounds (3)", "List index out of bounds (3)"},
        {"ends in a space ", "ends in a space "},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a dash-", "ends in a dash-"},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a high byte \xE9", "ends in a high byte \xE9."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::errorBoxText(c.message), c.shown) << c.message;
}

} // namespace
