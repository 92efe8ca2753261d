// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BaseWindow.h"
#include "CheckListBox.h"
#include "Handles.h"
#include "OpenDialog.h"
#include "PostedCalls.h"
#include "common/MenuCommands.h"

#include <functional>
#include <memory>

class WindowControls;

enum ControlId : int { plik_t_id = 100, plik_tEditLabel_id, lista_id, ProgressBar1_id, ilosc_id, procent_id, z_id };

/// In the menus' item order, which commandId() counts on.
enum CommandId : WORD {
    Open1 = 200,
    List1,
    Execute1,
    Selectall2,
    Diselectall1,
    Selectselected1,
    Diselectchecked1,
    Invertselection1,
    Invertchecks1
};

/// The program's one window, `main` of class Tmain: the mailbox path, the list of its messages
/// with a popup menu of selection commands, the progress of the running command, and the three
/// commands on the menu bar. List's and Execute!'s work runs on a thread of its own while the
/// window's thread answers the system and paints their progress; the next input waits for their
/// end, and every other action that arrives meanwhile passes the commands' gate.
class Tmain : public BaseWindow<Tmain>, private shell::CommandWindow {
public:
    Tmain();
    ~Tmain() override;

    /// Creates the window at its place and size, not yet shown; false when the system refuses.
    bool create(HINSTANCE instance);

private:
    friend class BaseWindow<Tmain>;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void arrive(shell::CommandGate::Arrival arrival, std::function<void()> action);

    void onCreate();
    void onCommand(WORD command);
    void onContextMenu(HWND from, LPARAM at);
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onSetFocus();
    void onEndSession();
    void layOut();
    int listPixels(int pixels) const;

    void Open1Click() override;
    std::filesystem::path mailboxPath() const override;
    void showError(std::string_view text) override;
    void post(std::function<void()> onWindowThread) override;
    void waitForCommand(const std::function<bool()>& ended) override;
    void commandStarts() override;
    void commandEnds() override;
    void runSelectionCommand(shell::SelectionCommand command);

    HWND child(const wchar_t* className, const wchar_t* text, DWORD style, DWORD extendedStyle, ControlId id);

    HWND plik_t = nullptr;       ///< "file": the mailbox path, read by List and Execute! as they start
    OpenDialog otworz_c;         ///< "open": the open dialog; keeps its last confirmed file name
    CheckListBox lista;          ///< "list": one checkable row per message; checked ones lose attachments
    HMENU MainMenu1 = nullptr;   ///< the menu bar with the three commands; the window destroys it
    HWND ProgressBar1 = nullptr; ///< how far the running List or Execute! has come, 0 to 100
    OwnedMenu PopupMenu1;        ///< the selection commands, on a right click in lista
    HWND ilosc = nullptr;        ///< "count": the number of messages the last List found
    HWND procent = nullptr;      ///< "percent": the running command's progress
    HWND z = nullptr;            ///< "of": the number of lines Execute! reads

    HWND plik_tEditLabel = nullptr;            ///< the path edit's label, above it
    OwnedFont font_;                           ///< the window's face, 11 pixels at 96 DPI, at the window's DPI
    OwnedFont listFont_;                       ///< the list's: as large again as the system's text is
    double textScale_ = 1;                     ///< how much larger the system's text is than its default
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;       ///< the pixels per inch of the window's monitor
    HWND focused_ = nullptr;                   ///< the control that had the focus when the window lost it
    std::unique_ptr<WindowControls> controls_; ///< the list, the bar and the labels, as commands fill and paint them
    std::unique_ptr<shell::MenuCommands> commands_;    ///< runs the menu bar's commands
    PostedCalls posted_;                               ///< what a command's work posts to this thread
    const std::function<bool()>* workEnded_ = nullptr; ///< while a command's work runs: whether it has ended
};
