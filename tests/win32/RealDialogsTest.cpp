// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, started as its own process, against the system's own message box and open
// dialog: this test finds each dialog as a user sees it (a "#32770" window over the program's
// window), reads it and presses its buttons.

#include "Remote.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Window.h"

#include <gtest/gtest.h>

namespace {

class RealDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = program.window();
        ASSERT_NE(main, nullptr) << utf8(besideThisProgram(L"quillmere.exe"));
        plik_t = GetDlgItem(main, plik_t_id);
        ASSERT_NE(plik_t, nullptr);
    }

    HWND dialogOverTheWindow()
    {
        HWND dialog = nullptr;
        waitFor([&] { return (dialog = findWindow(L"#32770", main, program.id())) != nullptr; });
        return dialog;
    }

    /// Closes the window as the user does and expects the program to end with 0.
    void closeTheWindow()
    {
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(program.process(), 10000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(program.process(), &exitCode);
        EXPECT_EQ(exitCode, 0u);
    }

    TempDir directory;
    RunningProgram program;
    HWND main = nullptr;
    HWND plik_t = nullptr;
};

TEST_F(RealDialogsTest, ErrorBoxIsAModalStopBoxWithOneOkButton)
{
    const std::filesystem::path missing = directory.path() / "Missing";
    SendMessageW(plik_t, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.c_str()));
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(List1, 0), 0);

    HWND box = dialogOverTheWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(remoteText(box), L"Quillmere");
    EXPECT_FALSE(IsWindowEnabled(main));
    std::wstring text;
    for (HWND label : childrenOf(box, L"Static"))
        text += remoteText(label);
    EXPECT_EQ(text.rfind(L"Cannot open file \"" + missing.native() + L"\". ", 0), 0u) << utf8(text);
    EXPECT_EQ(text.back(), L'.');
    bool icon = false;
    for (HWND label : childrenOf(box, L"Static"))
        icon = icon || (GetWindowLongPtrW(label, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    EXPECT_TRUE(icon);
    const std::vector<HWND> buttons = childrenOf(box, L"Button");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(remoteText(buttons.front()), L"OK");
    EXPECT_EQ(GetDlgCtrlID(buttons.front()), IDOK);
    // The command has ended with its error: the session may end while the box is up.
    EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, 0), TRUE);

    PostMessageW(buttons.front(), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(main) != FALSE; }));
    EXPECT_EQ(remoteText(plik_t), missing.native());
    closeTheWindow();
}

TEST_F(RealDialogsTest, OpenDialogFillsThePathEditAndKeepsTheNameWhenCancelled)
{
    const std::filesystem::path mailbox = directory.write("Inbox", "Date: x\n");
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(Open1, 0), 0);
    HWND dialog = dialogOverTheWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main));
    // The file name box is the dialog's one visible edit, inside its editable combo box.
    const std::vector<HWND> edits = childrenOf(dialog, L"Edit");
    ASSERT_EQ(edits.size(), 1u);
    HWND name = edits.front();
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(mailbox.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(waitFor([&] { return remoteText(plik_t) == mailbox.native(); })) << utf8(remoteText(plik_t));

    // Cancelled after a typed path, the dialog puts its kept name back.
    SendMessageW(plik_t, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"typed"));
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(Open1, 0), 0);
    dialog = dialogOverTheWindow();
    ASSERT_NE(dialog, nullptr);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(waitFor([&] { return remoteText(plik_t) == mailbox.native(); })) << utf8(remoteText(plik_t));
    closeTheWindow();
}

} // namespace
