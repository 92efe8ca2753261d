// SPDX-License-Identifier: GPL-3.0-or-later
// The open command: the dialog it shows, and how its outcome reaches the path edit.

#include "ModalRecorder.h"
#include "TempDir.h"
#include "Window.h"
#include "common/InitialDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Optional fields tell a null pointer in the dialog's structure apart from an empty string.
struct Shown {
    HWND owner = nullptr;
    std::optional<std::wstring> filter, defaultExtension, title, initialDirectory;
    std::wstring file;
    DWORD flags = 0;
};

std::optional<std::wstring> textOrNone(const wchar_t* text)
{
    return text ? std::optional<std::wstring>(text) : std::nullopt;
}

class OpenCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(window.window, nullptr);
        // Written in every test so that tests which confirm a choice have a real file to name.
        mailbox = home.write("Inbox", "Date: x\n");
    }

    /// Opens the dialog, records how it was shown and answers it.
    Shown open(const std::optional<std::filesystem::path>& answer)
    {
        Shown shown;
        // The answer captures shown and answer by reference, which holds because the recorder
        // lives only until open returns.
        ModalRecorder user([&](OPENFILENAMEW& dialog) {
            shown = Shown{dialog.hwndOwner,
                          textOrNone(dialog.lpstrFilter),
                          textOrNone(dialog.lpstrDefExt),
                          textOrNone(dialog.lpstrTitle),
                          textOrNone(dialog.lpstrInitialDir),
                          dialog.lpstrFile,
                          dialog.Flags};
            // No answer stands for Cancel: the dialog reports FALSE and leaves its buffer
            // untouched.
            if (!answer)
                return FALSE;
            // Writes the chosen path into the dialog's buffer and ends it, as a confirmed dialog
            // does.
            answer->native().copy(dialog.lpstrFile, dialog.nMaxFile - 1);
            dialog.lpstrFile[answer->native().size()] = L'\0';
            return TRUE;
        });
        window.command(Open1);
        // Each Open command must show exactly one dialog.
        EXPECT_EQ(user.openDialogs, 1);
        return shown;
    }

    std::wstring pathText() const
    {
        // One extra character for the terminator; the resize then keeps only what GetWindowTextW
        // copied.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window.plik_t)) + 1, L'\0');
        text.resize(
            static_cast<std::size_t>(GetWindowTextW(window.plik_t, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    // Declared before the window, so the window is destroyed first and the folder after it.
    TempDir home;
    Window window;
    std::filesystem::path mailbox;
};

TEST_F(OpenCommandTest, ShowsAPlainOpenDialogOverTheWindowInTheInitialFolder)
{
    const Shown shown = open(std::nullopt);
    EXPECT_EQ(shown.owner, window.window);
    EXPECT_EQ(shown.filter, std::nullopt);
    EXPECT_EQ(shown.defaultExtension, std::nullopt);
    EXPECT_EQ(shown.title, std::nullopt);
    EXPECT_EQ(shown.initialDirectory, shell::initialDirectory().native());
    EXPECT_EQ(shown.file, L"");
    // The flags must match exactly; any added or missing OFN flag fails.
    EXPECT_EQ(shown.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING));
}

TEST_F(OpenCommandTest, ConfirmedChoiceFillsThePathEdit)
{
    SetWindowTextW(window.plik_t, L"typed");
    open(mailbox);
    EXPECT_EQ(pathText(), mailbox.native());
}

TEST_F(OpenCommandTest, CancelBeforeAnyChoiceLeavesThePathEdit)
{
    SetWindowTextW(window.plik_t, L"typed");
    open(std::nullopt);
    EXPECT_EQ(pathText(), L"typed");
}

TEST_F(OpenCommandTest, CancelAfterAChoicePutsThatChoiceBack)
{
    // The first dialog confirms the mailbox; the typed text that follows must not survive a
    // cancelled second dialog.
    open(mailbox);
    SetWindowTextW(window.plik_t, L"another path");
    open(std::nullopt);
    EXPECT_EQ(pathText(), mailbox.native());
}

TEST_F(OpenCommandTest, DialogOpensOnTheEarlierChoice)
{
    const auto other = home.write("Other", "");
    open(other);
    // The second dialog's initial file name is the path confirmed in the first.
    EXPECT_EQ(open(std::nullopt).file, other.native());
}

TEST_F(OpenCommandTest, ANameThatDoesNotExistYetIsAccepted)
{
    // No file is written here: the dialog's answer names a path that does not exist.
    const auto newName = home.path() / "Not there yet";
    open(newName);
    EXPECT_EQ(pathText(), newName.native());
}

} // namespace
