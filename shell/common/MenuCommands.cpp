// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuCommands.h"

#include "mailbox/Removal.h"
#include "mailbox/Scan.h"

#include <exception>

namespace shell {

MenuCommands::MenuCommands(CommandWindow& window, mailbox::Controls& controls, mailbox::Table& table)
    : window_(window), controls_(controls), table_(table)
{
}

void MenuCommands::run(MenuCommand command)
{
    try {
        switch (command) {
        case MenuCommand::Open1:
            window_.Open1Click();
            break;
        case MenuCommand::List1:
            List1Click();
            break;
        case MenuCommand::Execute1:
            Execute1Click();
            break;
        }
    } catch (const std::exception& error) {
        window_.showError(error.what());
    } catch (...) {
        window_.showError("Unknown error");
    }
}

void MenuCommands::List1Click()
{
    const std::filesystem::path mailboxPath = window_.mailboxPath();
    scanned_ = mailbox::scan(mailboxPath, controls_, table_);
}

void MenuCommands::Execute1Click()
{
    const std::filesystem::path mailboxPath = window_.mailboxPath();
    mailbox::removeAttachments(mailboxPath, controls_, table_, scanned_);
}

} // namespace shell
