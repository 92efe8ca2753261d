// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuCommands.h"

#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <exception>

namespace shell {

namespace {

// Rethrows to reach the message: a std::exception gives its what(), anything else the fixed
// "Unknown error", and both pass through errorBoxText; failure must not be null.
std::string errorBoxTextOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorBoxText(error.what());
    } catch (...) {
        return errorBoxText("Unknown error");
    }
}

} // namespace

MenuCommands::MenuCommands(CommandWindow& window, mailbox::ListControls& controls, mailbox::Table& table,
                           CommandThread::Where where)
    : window_(window), controls_(controls), table_(table), thread_(window, where)
{
}

void MenuCommands::run(MenuCommand command)
{
    // The command is captured by value because the gate may run it after run() has returned.
    gate_.arrive(CommandGate::Arrival::menuCommand, [this, command] { runNow(command); });
}

void MenuCommands::runNow(MenuCommand command)
{
    // Only List and Execute! shut the gate and use the command thread; Open runs directly on the
    // window's thread.
    if (command != MenuCommand::Open1) {
        runCommand(command);
        return;
    }
    // The open dialog has a loop of its own, which takes what comes as between commands.
    try {
        window_.Open1Click();
    } catch (...) {
        // Errors from the dialog go to the error box so that none reaches the platform's event
        // dispatch.
        window_.showError(errorBoxTextOf(std::current_exception()));
    }
}

void MenuCommands::runCommand(MenuCommand command)
{
    // Held actions run as the scope ends: after the command and after its error box.
    const CommandGate::Shut shut(gate_);
    window_.commandStarts();
    // Any command other than List1 that gets this far is Execute1.
    const std::exception_ptr failure = command == MenuCommand::List1 ? List1Click() : Execute1Click();
    // Runs before the error box, so running() is already false and the window is back in its idle
    // state while the modal box shows.
    window_.commandEnds();
    if (failure)
        window_.showError(errorBoxTextOf(failure));
}

std::exception_ptr MenuCommands::List1Click()
{
    // The path is captured by reference; it stays alive because thread_.run returns only after the
    // work has ended.
    const std::filesystem::path mailboxPath = window_.mailboxPath();
    return thread_.run(controls_, [this, &mailboxPath](mailbox::Controls& controls) {
        scanned_ = mailbox::scan(mailboxPath, controls, table_);
    });
}

std::exception_ptr MenuCommands::Execute1Click()
{
    const std::filesystem::path mailboxPath = window_.mailboxPath();
    // The marks are copied before the work starts, so later check changes on the window cannot
    // reach a running Execute!.
    const mailbox::Marks marks = controls_.marks();
    return thread_.run(controls_, [this, &mailboxPath, &marks](mailbox::Controls& controls) {
        mailbox::removeAttachments(mailboxPath, controls, table_, marks, scanned_);
    });
}

std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    // Bytes are compared unsigned: "Disk full" becomes "Disk full.", while "Done.", "Error!" ('!'
    // is below '.') and "(x)" stay as they are; a UTF-8 lead or trail byte always gets a dot.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace shell
