// SPDX-License-Identifier: GPL-3.0-or-later
#include "SelectionCommands.h"

namespace shell {

namespace {

// The selection of one item after a command. The three check commands fall to the default and
// leave it as it was, though run calls this only for the three that change the selection.
bool selectedAfter(SelectionCommand command, bool selected)
{
    switch (command) {
    case SelectionCommand::Selectall2:
        return true;
    case SelectionCommand::Diselectall1:
        return false;
    case SelectionCommand::Invertselection1:
        return !selected;
    default:
        return selected;
    }
}

// The check of one item after a command, worked out from its selection and its check.
// Selectselected1 adds the selected items to the checks. Diselectchecked1 clears the checks of the
// selected items. Invertchecks1 flips every check.
bool checkedAfter(SelectionCommand command, bool selected, bool checked)
{
    switch (command) {
    case SelectionCommand::Selectselected1:
        return selected || checked;
    case SelectionCommand::Diselectchecked1:
        return !selected && checked;
    case SelectionCommand::Invertchecks1:
        return !checked;
    default:
        return checked;
    }
}

// Sorts the commands into two kinds. These three write only the selection, and the other three
// write only the checks, so run writes back just one of the two lists.
bool changesSelection(SelectionCommand command)
{
    return command == SelectionCommand::Selectall2 || command == SelectionCommand::Diselectall1 ||
           command == SelectionCommand::Invertselection1;
}

} // namespace

void run(SelectionCommand command, ItemMarks& items)
{
    std::vector<bool> selected = items.selection();
    if (changesSelection(command)) {
        for (std::size_t i = 0; i < selected.size(); ++i)
            selected[i] = selectedAfter(command, selected[i]);
        items.setSelection(selected);
        return;
    }
    std::vector<bool> checked = items.checks();
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = checkedAfter(command, i < selected.size() && selected[i], checked[i]);
    items.setChecks(checked);
}

std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<bool>& marks)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!marks[i])
            continue;
        // A true entry right after the current run extends that run. Example: marks true, true,
        // false, true give (0,1) and then (3,3), since 1 + 1 is not 3.
        if (!runs.empty() && runs.back().second + 1 == i)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

} // namespace shell
