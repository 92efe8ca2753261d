// SPDX-License-Identifier: GPL-3.0-or-later
// The popup menu's six commands on the two marks of every item, and the runs a list selects.

#include "common/SelectionCommands.h"

#include <gtest/gtest.h>

#include <string>

using shell::SelectionCommand;

namespace {

/// A list of items as the commands see it, with a record of what they wrote.
class FakeMarks : public shell::ItemMarks {
public:
    // Both vectors stand for the same items, so every caller builds them through marks() with the
    // same count.
    FakeMarks(std::vector<bool> selected, std::vector<bool> checked)
        : selected_(std::move(selected)), checked_(std::move(checked))
    {
    }

    // Each read is counted, so a test can bound how often a command looks at the list. The command
    // gets a copy, so its later writes leave what it read unchanged.
    std::vector<bool> selection() const override
    {
        ++reads;
        return selected_;
    }
    std::vector<bool> checks() const override
    {
        ++reads;
        return checked_;
    }
    // Replaces the whole selection at once and counts the write, which the write-count test checks
    // for each command.
    void setSelection(const std::vector<bool>& selected) override
    {
        selected_ = selected;
        ++selectionWrites;
    }
    void setChecks(const std::vector<bool>& checked) override
    {
        checked_ = checked;
        ++checkWrites;
    }

    /// The marked rows as digits, "124" for rows 1, 2 and 4.
    std::string selectedRows() const { return rows(selected_); }
    std::string checkedRows() const { return rows(checked_); }

    // Mutable because the const readers count too.
    mutable int reads = 0;
    int selectionWrites = 0;
    int checkWrites = 0;

private:
    // Joins indexes with no separator, so the text can only be read back while every marked row is
    // below 10, as in every case here.
    static std::string rows(const std::vector<bool>& marks)
    {
        std::string text;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (marks[i])
                text += std::to_string(i);
        }
        return text;
    }

    std::vector<bool> selected_;
    std::vector<bool> checked_;
};

// Sets the mark of each digit in rows, and each digit must name a row below count. For example,
// marks(6, "124") gives false, true, true, false, true, false.
std::vector<bool> marks(std::size_t count, const std::string& rows)
{
    std::vector<bool> result(count);
    for (char row : rows)
        result[static_cast<std::size_t>(row - '0')] = true;
    return result;
}

// One table row: name becomes the test's suffix, the commands run in order on the same list, and
// both marks are then compared as digit strings.
struct CommandCase {
    const char* name;
    std::size_t items;
    const char* selected; ///< rows before, as digits
    const char* checked;
    std::vector<SelectionCommand> commands;
    const char* selectedAfter;
    const char* checkedAfter;
};

class SelectionCommands : public ::testing::TestWithParam<CommandCase> {};

// For example, in CheckSelected rows 1, 2 and 4 are selected and rows 0, 2 and 5 are checked.
// Checking the selected rows gives 0, 1, 2, 4 and 5 and leaves the selection as it was.
TEST_P(SelectionCommands, ChangeEveryItemByItsMarks)
{
    const CommandCase& row = GetParam();
    FakeMarks list(marks(row.items, row.selected), marks(row.items, row.checked));
    for (SelectionCommand command : row.commands)
        shell::run(command, list);
    EXPECT_EQ(list.selectedRows(), row.selectedAfter);
    EXPECT_EQ(list.checkedRows(), row.checkedAfter);
}

// Every command once, for the empty-list case, where each must leave both empty vectors empty.
const std::vector<SelectionCommand> kAllCommands = {
    SelectionCommand::Selectall2,       SelectionCommand::Diselectall1,     SelectionCommand::Selectselected1,
    SelectionCommand::Diselectchecked1, SelectionCommand::Invertselection1, SelectionCommand::Invertchecks1};

// Each name is used as the test's name through the lambda below, so it holds only letters. In
// InvertChecks, inverting checks 0, 2 and 5 of six items gives 1, 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionCommands,
    ::testing::Values(
        CommandCase{"SelectAll", 6, "124", "025", {SelectionCommand::Selectall2}, "012345", "025"},
        CommandCase{"DiselectAll", 6, "124", "025", {SelectionCommand::Diselectall1}, "", "025"},
        CommandCase{"CheckSelected", 6, "124", "025", {SelectionCommand::Selectselected1}, "124", "01245"},
        CommandCase{"UncheckSelected", 6, "124", "025", {SelectionCommand::Diselectchecked1}, "124", "05"},
        CommandCase{"InvertSelection", 6, "124", "025", {SelectionCommand::Invertselection1}, "035", "025"},
        CommandCase{"InvertChecks", 6, "124", "025", {SelectionCommand::Invertchecks1}, "124", "134"},
        CommandCase{"InvertChecksTwiceRestoresThem",
                    6,
                    "124",
                    "025",
                    {SelectionCommand::Invertchecks1, SelectionCommand::Invertchecks1},
                    "124",
                    "025"},
        CommandCase{"InvertSelectionTwiceRestoresIt",
                    6,
                    "124",
                    "025",
                    {SelectionCommand::Invertselection1, SelectionCommand::Invertselection1},
                    "124",
                    "025"},
        CommandCase{"CheckSelectedWithNothingSelectedChangesNothing",
                    6,
                    "",
                    "025",
                    {SelectionCommand::Selectselected1},
                    "",
                    "025"},
        CommandCase{"SelectAllThenCheckSelectedChecksEveryItem",
                    6,
                    "124",
                    "025",
                    {SelectionCommand::Selectall2, SelectionCommand::Selectselected1},
                    "012345",
                    "012345"},
        CommandCase{"InvertSelectionThenUncheckSelected",
                    6,
                    "124",
                    "025",
                    {SelectionCommand::Invertselection1, SelectionCommand::Diselectchecked1},
                    "035",
                    "2"},
        CommandCase{"EveryCommandOnAnEmptyList", 0, "", "", kAllCommands, "", ""}),
    [](const ::testing::TestParamInfo<CommandCase>& row) { return std::string(row.param.name); });

// Each command starts from fresh marks over three items. Together it reads at most twice, and it
// writes once, only to the kind of mark it changes.
TEST(SelectionCommands, ReadTheMarksOnceAndWriteOnlyTheKindTheyChange)
{
    struct Expected {
        SelectionCommand command;
        int selectionWrites;
        int checkWrites;
    };
    for (const Expected& expected :
         {Expected{SelectionCommand::Selectall2, 1, 0}, Expected{SelectionCommand::Diselectall1, 1, 0},
          Expected{SelectionCommand::Invertselection1, 1, 0}, Expected{SelectionCommand::Selectselected1, 0, 1},
          Expected{SelectionCommand::Diselectchecked1, 0, 1}, Expected{SelectionCommand::Invertchecks1, 0, 1}}) {
        FakeMarks list(marks(3, "1"), marks(3, "2"));
        shell::run(expected.command, list);
        // Tags each failure with the command's enum value, since all six commands share one test.
        SCOPED_TRACE(static_cast<int>(expected.command));
        EXPECT_EQ(list.selectionWrites, expected.selectionWrites);
        EXPECT_EQ(list.checkWrites, expected.checkWrites);
        EXPECT_LE(list.reads, 2);
    }
}

// Runs are inclusive first and last pairs. For example, "1245" over 8 items gives {1,2} and {4,5},
// and a run that reaches the last item ends there, as {7,7} shows.
TEST(RunsOf, GivesFirstAndLastOfEachRunOfMarkedItems)
{
    using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(shell::runsOf({}), Runs{});
    EXPECT_EQ(shell::runsOf(marks(4, "")), Runs{});
    EXPECT_EQ(shell::runsOf(marks(4, "0123")), (Runs{{0, 3}}));
    EXPECT_EQ(shell::runsOf(marks(8, "1245")), (Runs{{1, 2}, {4, 5}}));
    EXPECT_EQ(shell::runsOf(marks(8, "0246")), (Runs{{0, 0}, {2, 2}, {4, 4}, {6, 6}}));
    EXPECT_EQ(shell::runsOf(marks(8, "7")), (Runs{{7, 7}}));
}

} // namespace
