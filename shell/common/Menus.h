// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SelectionCommands.h"

#include <array>
#include <string_view>

namespace shell {

/// The three commands of the menu bar, in the bar's order.
enum class MenuCommand { Open1, List1, Execute1 };

/// A menu item: the command it runs, the name the window gives the item, and its caption in
/// UTF-8. No caption carries a keyboard accelerator.
template <class Command> struct MenuItem {
    Command command;
    std::string_view name;
    std::string_view caption;
};

/// The menu bar `MainMenu1`, its items standing directly on the bar.
inline constexpr std::array<MenuItem<MenuCommand>, 3> kMainMenu1{{
    {MenuCommand::Open1, "Open1", "Open..."},
    {MenuCommand::List1, "List1", "List"},
    {MenuCommand::Execute1, "Execute1", "Execute!"},
}};

/// The message list's popup menu `PopupMenu1`.
inline constexpr std::array<MenuItem<SelectionCommand>, 6> kPopupMenu1{{
    {SelectionCommand::Selectall2, "Selectall2", "Select all"},
    {SelectionCommand::Diselectall1, "Diselectall1", "Diselect all"},
    {SelectionCommand::Selectselected1, "Selectselected1", "Check selected"},
    {SelectionCommand::Diselectchecked1, "Diselectchecked1", "Uncheck selected"},
    {SelectionCommand::Invertselection1, "Invertselection1", "Invert selection"},
    {SelectionCommand::Invertchecks1, "Invertchecks1", "Invert checks"},
}};

} // namespace shell
