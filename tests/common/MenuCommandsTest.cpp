// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar's commands as every window runs them: the path is read as each command starts,
// the core's command runs to its end, and an error goes to the error box with its own text
// under the full-stop rule, after which the window goes on.

#include "common/MenuCommands.h"
#include "HeadlessControls.h"
#include "Mailboxes.h"
#include "SystemReasons.h"
#include "TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

using shell::MenuCommand;

/// A window whose path edit holds `path`, whose error box records every message it shows, and
/// whose open command puts `chosen` into the path edit.
class RecordingWindow : public shell::CommandWindow {
public:
    void Open1Click() override
    {
        if (openFailure)
            openFailure();
        path = chosen;
    }
    std::filesystem::path mailboxPath() const override { return path; }
    void showError(std::string_view message) override { errors.emplace_back(message); }

    std::filesystem::path path;
    std::filesystem::path chosen;
    std::function<void()> openFailure;
    std::vector<std::string> errors;
};

/// Controls whose list fails as the scan clears it, as a platform's list may.
class FailingControls : public HeadlessControls {
public:
    explicit FailingControls(std::function<void()> failure) : failure_(std::move(failure)) {}
    void clearItems() override { failure_(); }

private:
    std::function<void()> failure_;
};

std::vector<std::string> itemTexts(const HeadlessControls& controls)
{
    std::vector<std::string> texts;
    for (const HeadlessControls::Item& item : controls.items)
        texts.push_back(item.text);
    return texts;
}

const std::vector<std::string> kThreeItems(std::begin(fixtures::kThreeItems), std::end(fixtures::kThreeItems));

class MenuCommandsTest : public ::testing::Test {
protected:
    RecordingWindow window;
    HeadlessControls controls;
    mailbox::Table table; // the fixture lives on the heap
    shell::MenuCommands commands{window, controls, table};
    TempDir directory;
};

TEST_F(MenuCommandsTest, ListAndExecuteReadThePathAsEachStarts)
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
}

TEST_F(MenuCommandsTest, OpenPutsTheChosenPathWhereTheNextListReadsIt)
{
    window.path = directory.path() / "typed";
    window.chosen = directory.write("Chosen", fixtures::kThreeMessages);
    commands.run(MenuCommand::Open1);
    commands.run(MenuCommand::List1);
    EXPECT_EQ(itemTexts(controls), kThreeItems);
    EXPECT_EQ(window.errors, std::vector<std::string>{});
}

struct FailureCase {
    const char* name;
    MenuCommand command;
    const char* file; ///< in the test's directory; "" for the directory itself
    int reason;       ///< the system's error code
};

std::ostream& operator<<(std::ostream& out, const FailureCase& row)
{
    return out << row.name;
}

class CoreErrors : public MenuCommandsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CoreErrors, GoToTheErrorBoxAndTheWindowGoesOn)
{
    const FailureCase& row = GetParam();
    const std::filesystem::path good = directory.write("Good", fixtures::kThreeMessages);
    const std::filesystem::path bad = *row.file ? directory.path() / row.file : directory.path();
    window.path = bad;
    commands.run(row.command);
    ASSERT_EQ(window.errors, std::vector<std::string>{shell::errorBoxText(
                                 mailbox::cannotOpen(bad, mailbox::systemReason(row.reason)).what())});
    EXPECT_EQ(window.errors.front().back(), '.');

    // The next command runs as if nothing had happened.
    window.path = good;
    commands.run(MenuCommand::List1);
    EXPECT_EQ(itemTexts(controls), kThreeItems);
    EXPECT_EQ(window.errors.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    MenuCommands, CoreErrors,
    ::testing::Values(FailureCase{"ListOfAMissingFile", MenuCommand::List1, "Missing", reasons::kMissingFile},
                      FailureCase{"ExecuteOfAMissingFile", MenuCommand::Execute1, "Missing", reasons::kMissingFile},
                      FailureCase{"ListOfAFolder", MenuCommand::List1, "", reasons::kDirectory}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

struct ThrowCase {
    const char* name;
    std::function<void()> failure;
    const char* shown;
};

std::ostream& operator<<(std::ostream& out, const ThrowCase& row)
{
    return out << row.name;
}

const ThrowCase kThrowCases[] = {
    {"StandardExceptionShowsItsText", [] { throw std::runtime_error("The list is full"); }, "The list is full."},
    {"OtherExceptionShowsUnknownError", [] { throw 42; }, "Unknown error."},
};

class WindowErrors : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(WindowErrors, OfTheControlsGoToTheErrorBox)
{
    TempDir directory;
    RecordingWindow window;
    window.path = directory.write("Inbox", fixtures::kThreeMessages);
    FailingControls controls(GetParam().failure);
    const auto table = std::make_unique<mailbox::Table>();
    shell::MenuCommands commands(window, controls, *table);
    commands.run(MenuCommand::List1);
    commands.run(MenuCommand::List1);
    EXPECT_EQ(window.errors, (std::vector<std::string>{GetParam().shown, GetParam().shown}));
}

TEST_P(WindowErrors, OfTheOpenDialogGoToTheErrorBox)
{
    RecordingWindow window;
    window.path = "typed";
    window.chosen = "chosen";
    window.openFailure = GetParam().failure;
    HeadlessControls controls;
    const auto table = std::make_unique<mailbox::Table>();
    shell::MenuCommands commands(window, controls, *table);
    commands.run(MenuCommand::Open1);
    EXPECT_EQ(window.errors, std::vector<std::string>{GetParam().shown});
    EXPECT_EQ(window.path, "typed");
}

INSTANTIATE_TEST_SUITE_P(MenuCommands, WindowErrors, ::testing::ValuesIn(kThrowCases),
                         [](const testing::TestParamInfo<ThrowCase>& row) { return std::string(row.param.name); });

/// A window and its controls that note, at each call, whether a command runs: the core's calls
/// of the controls, and the window's dialog and error box.
class WatchingWindow : public RecordingWindow, public HeadlessControls {
public:
    void Open1Click() override
    {
        atDialogOrBox.push_back(commands->running());
        RecordingWindow::Open1Click();
    }
    void showError(std::string_view text) override
    {
        atDialogOrBox.push_back(commands->running());
        RecordingWindow::showError(text);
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

// A window holds back what would change it while List or Execute! runs; the dialog and the
// error box take input themselves.
TEST(MenuCommandsRunning, OnlyThroughListAndExecuteAndNotAtTheirErrorBox)
{
    TempDir directory;
    WatchingWindow window;
    const auto table = std::make_unique<mailbox::Table>();
    shell::MenuCommands commands(window, window, *table);
    window.commands = &commands;
    window.path = directory.write("Inbox", fixtures::kThreeMessages);
    window.chosen = window.path;

    for (const MenuCommand command : {MenuCommand::List1, MenuCommand::Execute1}) {
        window.atControls.clear();
        commands.run(command);
        EXPECT_FALSE(commands.running());
        ASSERT_FALSE(window.atControls.empty());
        EXPECT_EQ(window.atControls, std::vector<bool>(window.atControls.size(), true));
    }
    EXPECT_EQ(window.errors, std::vector<std::string>{});

    commands.run(MenuCommand::Open1);
    window.path = directory.path() / "Missing";
    commands.run(MenuCommand::List1);
    commands.run(MenuCommand::Execute1);
    EXPECT_EQ(window.errors.size(), 2U);
    EXPECT_EQ(window.atDialogOrBox, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(commands.running());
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
