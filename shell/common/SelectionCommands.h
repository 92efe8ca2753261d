// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace shell {

/// The six commands of the message list's popup menu, in the menu's order.
enum class SelectionCommand {
    Selectall2,
    Diselectall1,
    Selectselected1,
    Diselectchecked1,
    Invertselection1,
    Invertchecks1
};

/// The two marks of every item of a window's check-list box: its selection and its check mark.
/// Each window maps this onto its own list.
class ItemMarks {
public:
    virtual ~ItemMarks() = default;

    virtual std::vector<bool> selection() const = 0; ///< item i is selected
    virtual std::vector<bool> checks() const = 0;    ///< item i is checked
    virtual void setSelection(const std::vector<bool>& selected) = 0;
    virtual void setChecks(const std::vector<bool>& checked) = 0;
};

/// Reads the marks once and writes back only the kind the command changes.
void run(SelectionCommand command, ItemMarks& items);

/// The runs of consecutive true entries as first and last index, in order: a list selects a
/// run in one call, which keeps thousands of separately selected rows quick.
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<bool>& marks);

} // namespace shell
