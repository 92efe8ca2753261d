// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuCommands.h"

#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <exception>

namespace shell {

namespace {

/// Marks a command as running for as long as it lasts, also when it ends by an error.
class RunningScope {
public:
    explicit RunningScope(bool& running) : running_(running) { running_ = true; }
    ~RunningScope() { running_ = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& running_;
};

} // namespace

MenuCommands::MenuCommands(CommandWindow& window, mailbox::Controls& controls, mailbox::Table& table)
    : window_(window), controls_(controls), table_(table)
{
}

void MenuCommands::run(MenuCommand command)
{
    // The scope ends as the error leaves the try block, before the handler shows it: the box
    // has a loop of its own, which takes what comes as between commands.
    try {
        switch (command) {
        case MenuCommand::Open1:
            // The open dialog, too, has a loop of its own.
            window_.Open1Click();
            break;
        case MenuCommand::List1: {
            const RunningScope scope(running_);
            List1Click();
            break;
        }
        case MenuCommand::Execute1: {
            const RunningScope scope(running_);
            Execute1Click();
            break;
        }
        }
    } catch (const std::exception& error) {
        window_.showError(errorBoxText(error.what()));
    } catch (...) {
        window_.showError(errorBoxText("Unknown error"));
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

std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace shell
