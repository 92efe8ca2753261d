// The program itself, started as its own process, against the system's own message box and open
// dialog: this test finds each dialog as a user sees it (a "#32770" window over the program's
// window), reads it and presses its buttons.

#include "TempDir.h"
#include "Unit1.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

/// Asks again every 50 ms for up to ten seconds; true once the answer is yes.
bool waitFor(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::wstring besideThisProgram(const wchar_t* name)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

/// The visible top-level window of that class whose owner is `owner`, or of that process when
/// `owner` is null.
HWND findWindow(const wchar_t* className, HWND owner, DWORD process)
{
    struct Search {
        const wchar_t* className;
        HWND owner;
        DWORD process;
        HWND found;
    } search{className, owner, process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            DWORD owningProcess = 0;
            GetWindowThreadProcessId(window, &owningProcess);
            if (owningProcess != wanted.process || !IsWindowVisible(window) || classOf(window) != wanted.className)
                return TRUE;
            if (wanted.owner && GetWindow(window, GW_OWNER) != wanted.owner)
                return TRUE;
            wanted.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

/// The visible child windows of that class, in the dialog's order.
std::vector<HWND> childrenOf(HWND parent, const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && classOf(window) == wanted.className)
                wanted.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

/// Text of a window of another process, through the system's marshalled WM_GETTEXT.
std::wstring remoteText(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

class RealDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring program = besideThisProgram(L"quillmere.exe");
        ASSERT_TRUE(
            CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            << utf8(program);
        ASSERT_TRUE(waitFor([&] { return (main = findWindow(L"Tmain", nullptr, process.dwProcessId)) != nullptr; }));
        plik_t = GetDlgItem(main, plik_t_id);
        ASSERT_NE(plik_t, nullptr);
    }

    void TearDown() override
    {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }

    HWND dialogOverTheWindow()
    {
        HWND dialog = nullptr;
        waitFor([&] { return (dialog = findWindow(L"#32770", main, process.dwProcessId)) != nullptr; });
        return dialog;
    }

    /// Closes the window as the user does and expects the program to end with 0.
    void closeTheWindow()
    {
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
    }

    TempDir directory;
    PROCESS_INFORMATION process{};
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
