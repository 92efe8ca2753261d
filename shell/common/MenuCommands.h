// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandGate.h"
#include "CommandThread.h"
#include "Menus.h"
#include "WindowThread.h"
#include "mailbox/commands/Marks.h"
#include "mailbox/commands/Wiadomosc.h"
#include "mailbox/lines/ScannedFile.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

/// What the menu bar's commands ask of the window that runs them, besides the core's view of
/// its controls. Each window maps this onto its own widgets; the driver prints.
class CommandWindow : public WindowThread {
public:
    virtual ~CommandWindow() = default;

    /// The open command: shows the open dialog and puts its file name into the path edit.
    virtual void Open1Click() = 0;
    /// The path edit's text as the file system's path.
    virtual std::filesystem::path mailboxPath() const = 0;
    /// The application's error box holding the text as it stands, modal over the window.
    virtual void showError(std::string_view text) = 0;

    /// Called on the window's thread as List or Execute! starts, and as it ends, before its
    /// error box if any.
    virtual void commandStarts() {}
    virtual void commandEnds() {}
};

/// The menu bar's commands, shared by every window. List and Execute! read the path (and
/// Execute! the check marks) on the window's thread as they start, run the core's command to its
/// end on the command thread, and show its error, with its text unchanged, in the error box. No
/// error reaches the platform's event dispatch. What arrives meanwhile passes the gate.
class MenuCommands {
public:
    MenuCommands(CommandWindow& window, mailbox::ListControls& controls, mailbox::Table& table,
                 CommandThread::Where where);

    /// Runs the command, or holds it in the gate until the running one has ended.
    void run(MenuCommand command);
    CommandGate& gate() { return gate_; }
    /// List's or Execute!'s work runs; false again before their error box shows.
    bool running() const { return thread_.running(); }

private:
    void runNow(MenuCommand command);
    void runCommand(MenuCommand command);
    std::exception_ptr List1Click();
    std::exception_ptr Execute1Click();

    CommandWindow& window_;
    mailbox::ListControls& controls_;
    mailbox::Table& table_;        ///< filled by List, followed by Execute!
    mailbox::ScannedFile scanned_; ///< what the last List learnt of its file, beside the table
    CommandThread thread_;
    CommandGate gate_;
};

/// The error box's text for a message: a "." is added when the message is not empty and its
/// last byte is greater than ".".
std::string errorBoxText(std::string_view message);

} // namespace shell
