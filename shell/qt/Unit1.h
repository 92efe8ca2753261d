// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/ScannedFile.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class OpenDialog;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class WidgetControls;

/// The program's one window, `main`: the mailbox path, the list of its messages with a popup
/// menu of selection commands, the progress of the running command, and the three commands on
/// the menu bar. Each command runs to its end before the window takes the next input.
class Tmain : public QMainWindow {
    Q_OBJECT

public:
    explicit Tmain(QWidget* parent = nullptr);
    ~Tmain() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void FormCreate();
    void Open1Click();
    void List1Click();
    void Execute1Click();
    void Selectall2Click();
    void Diselectall1Click();
    void Selectselected1Click();
    void Diselectchecked1Click();
    void Invertselection1Click();
    void Invertchecks1Click();

    void runCommand(const std::function<void()>& command);
    void showPopupMenu(const QPoint& at);
    void fitOuterSize();

    QLineEdit* plik_t;          ///< "file": the mailbox path, read by List and Execute! as they start
    OpenDialog* otworz_c;       ///< "open": the open dialog; keeps its last confirmed file name
    QListWidget* lista;         ///< "list": one checkable item per message; checked ones lose attachments
    QMenuBar* MainMenu1;        ///< the menu bar with the three commands
    QAction* Open1;             ///< "Open...": the path from the open dialog
    QAction* Execute1;          ///< "Execute!": the attachment removal
    QAction* List1;             ///< "List": the mailbox scan
    QProgressBar* ProgressBar1; ///< how far the running List or Execute! has come, 0 to 100
    QMenu* PopupMenu1;          ///< the selection commands, on a right click in lista
    QAction* Selectall2;        ///< "Select all"
    QAction* Selectselected1;   ///< "Check selected"
    QAction* Diselectall1;      ///< "Diselect all"
    QAction* Diselectchecked1;  ///< "Uncheck selected"
    QAction* Invertselection1;  ///< "Invert selection"
    QAction* Invertchecks1;     ///< "Invert checks"
    QLabel* ilosc;              ///< "count": the number of messages the last List found
    QLabel* procent;            ///< "percent": the running command's progress
    QLabel* z;                  ///< "of": the number of lines Execute! reads

    QLabel* plik_tEditLabel; ///< the path edit's label, above it
    std::unique_ptr<WidgetControls> controls_;
    mailbox::ScannedFile scanned_; ///< what the last List learnt of its file, beside the message table
    bool frameFitted_ = false;
};
