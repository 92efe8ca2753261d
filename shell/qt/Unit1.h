// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatedWindow.h"
#include "common/MenuCommands.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class CloseRequests;
class OpenDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class SessionEndHold;
class WidgetControls;

/// The program's one window, `main`: the mailbox path, the list of its messages with a popup
/// menu of selection commands, the progress of the running command, and the three commands on
/// the menu bar. List and Execute! work on a thread of their own; the window's thread meanwhile
/// answers the system and paints their progress but takes no input, and what arrives otherwise
/// (an accessibility client's action, a close) waits in the gate for the command's end.
class Tmain : public QMainWindow, public GatedWindow, private shell::CommandWindow {
    Q_OBJECT

public:
    explicit Tmain(QWidget* parent = nullptr);
    ~Tmain() override;

    shell::CommandGate& gate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void Open1Click() override;
    std::filesystem::path mailboxPath() const override;
    void showError(std::string_view text) override;
    void post(std::function<void()> onWindowThread) override;
    void waitForCommand(const std::function<bool()>& ended) override;
    void commandStarts() override;
    void commandEnds() override;

    void runMenuCommand(shell::MenuCommand command);
    /// What List leaves in the focused list: its first row current, as the focus would make it.
    void makeFirstRowCurrent();
    void showPopupMenu(const QPoint& at);
    void fitOuterSize();
    QSize grownToFit(QSize size) const;

    QLineEdit* plik_t;          ///< "file": the mailbox path, read by List and Execute! as they start
    OpenDialog* otworz_c;       ///< "open": the open dialog; keeps its last confirmed file name
    QListWidget* lista;         ///< "list": one checkable item per message; checked ones lose attachments
    QMenuBar* MainMenu1;        ///< the menu bar with the three commands, one action each
    QProgressBar* ProgressBar1; ///< how far the running List or Execute! has come, 0 to 100
    QMenu* PopupMenu1;          ///< the selection commands, on a right click in lista
    QLabel* ilosc;              ///< "count": the number of messages the last List found
    QLabel* procent;            ///< "percent": the running command's progress
    QLabel* z;                  ///< "of": the number of lines Execute! reads

    QLabel* plik_tEditLabel;                        ///< the path edit's label, above it
    std::unique_ptr<WidgetControls> controls_;      ///< the core's view of the list, the bar and the labels
    std::unique_ptr<shell::MenuCommands> commands_; ///< runs the menu bar's commands
    std::unique_ptr<CloseRequests> closeRequests_;   ///< the window manager's, into the gate during a command
    std::unique_ptr<SessionEndHold> sessionEndHold_; ///< suspend, shutdown and logout held back while a command runs
    bool frameFitted_ = false;
};
