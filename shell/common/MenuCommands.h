// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Menus.h"
#include "mailbox/commands/Controls.h"
#include "mailbox/commands/Wiadomosc.h"
#include "mailbox/lines/ScannedFile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

/// What the menu bar's commands ask of the window that runs them, besides the core's view of
/// its controls. Each window maps this onto its own widgets; the driver prints.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;

    /// The open command: shows the open dialog and puts its file name into the path edit.
    virtual void Open1Click() = 0;
    /// The path edit's text as the file system's path.
    virtual std::filesystem::path mailboxPath() const = 0;
    /// The application's error box holding the text as it stands, modal over the window.
    virtual void showError(std::string_view text) = 0;
};

/// The menu bar's commands, shared by every window. List and Execute! read the path as they
/// start and run the core's command to its end. An error ends the command here and goes to the
/// error box, so that none reaches the platform's event dispatch.
class MenuCommands {
public:
    MenuCommands(CommandWindow& window, mailbox::Controls& controls, mailbox::Table& table);

    void run(MenuCommand command);
    /// List or Execute! runs: they take no input, so what would change the window waits for
    /// their end. False again before their error box shows.
    bool running() const { return running_; }

private:
    void List1Click();
    void Execute1Click();

    CommandWindow& window_;
    mailbox::Controls& controls_;
    mailbox::Table& table_;        ///< filled by List, followed by Execute!
    mailbox::ScannedFile scanned_; ///< what the last List learnt of its file, beside the table
    bool running_ = false;
};

/// The error box's text for a message: a "." is added when the message is not empty and its
/// last byte is greater than ".".
std::string errorBoxText(std::string_view message);

} // namespace shell
