// SPDX-License-Identifier: GPL-3.0-or-later
// Every failure of the calls that put the rewritten mailbox in place on Windows, each made the
// way Microsoft documents its outcome: under the mailbox's name there is the old content or the
// complete new one, and no other file remains unless the error names it.

#include "ErrorText.h"
#include "Fixtures.h"
#include "Rewrite.h"
#include "TempDir.h"
#include "mailbox/WindowsFileCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace {

/// The failures the fake calls make.
struct Injected {
    DWORD attributesError = 0; ///< SetFileAttributesW fails with it
    DWORD replaceError = 0;    ///< ReplaceFileW fails with it, leaving what its documentation says
    int failingMoves = 0;      ///< how many MoveFileExW calls fail first
};

Injected injected;

BOOL WINAPI fakeSetAttributes(LPCWSTR file, DWORD attributes)
{
    if (injected.attributesError == 0)
        return ::SetFileAttributesW(file, attributes);
    ::SetLastError(injected.attributesError);
    return FALSE;
}

BOOL WINAPI fakeReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                        LPVOID reserved)
{
    switch (injected.replaceError) {
    case 0:
        return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        // With a backup name both files keep their names; without one the replaced file is gone.
        if (backup == nullptr)
            ::DeleteFileW(replaced);
        break;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        // The replaced file is under the backup name, or some other name without one.
        ::MoveFileExW(replaced, backup != nullptr ? backup : (std::wstring(replaced) + L"~RF0001.TMP").c_str(), 0);
        break;
    default: // ERROR_UNABLE_TO_REMOVE_REPLACED and every other error change nothing
        break;
    }
    ::SetLastError(injected.replaceError);
    return FALSE;
}

BOOL WINAPI fakeMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (injected.failingMoves == 0)
        return ::MoveFileExW(from, to, flags);
    --injected.failingMoves;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

class ReplaceFailures : public testing::Test {
protected:
    void SetUp() override
    {
        injected = {};
        auto& calls = mailbox::windowsFileCalls();
        calls.setAttributes = fakeSetAttributes;
        calls.replaceFile = fakeReplace;
        calls.moveFile = fakeMove;
    }
    void TearDown() override { mailbox::windowsFileCalls() = {}; }

    std::string errorText(DWORD code) const
    {
        return "Cannot create file \"" + file.string() + "\". " + mailbox::systemReason(static_cast<int>(code));
    }

    TempDir dir;
    fs::path file = dir.write("Inbox", kOneAttachment);
};

} // namespace

TEST_F(ReplaceFailures, EachFailureLeavesOneCompleteContentAndNoOtherFile)
{
    struct Case {
        const char* name;
        Injected failure;
        DWORD reported;  ///< the error shown, or 0 when the rewrite succeeds
        bool newContent; ///< whether the mailbox ends with the new content
    };
    const Case cases[] = {
        {"attributes not set", {.attributesError = ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED, false},
        {"replaced file not removed",
         {.replaceError = ERROR_UNABLE_TO_REMOVE_REPLACED},
         ERROR_UNABLE_TO_REMOVE_REPLACED,
         false},
        {"replacement not renamed",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT},
         ERROR_UNABLE_TO_MOVE_REPLACEMENT,
         false},
        {"replacement not moved, old content put back",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         false},
        {"replacement not moved, old content not put back",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, .failingMoves = 1},
         0,
         true},
        {"sharing violation", {.replaceError = ERROR_SHARING_VIOLATION}, ERROR_SHARING_VIOLATION, false},
        {"no failure", {}, 0, true},
    };
    for (const Case& c : cases) {
        dir.write("Inbox", kOneAttachment);
        injected = c.failure;
        EXPECT_EQ(::errorText([&] { rewriteWhole(file); }), c.reported == 0 ? "(no error)" : errorText(c.reported))
            << c.name;
        EXPECT_EQ(readBytes(file), c.newContent ? withCrLf(kOneAttachment) : kOneAttachment) << c.name;
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"}) << c.name;
    }
}

TEST_F(ReplaceFailures, WhenNeitherContentCanTakeTheNameTheErrorSaysWhereBothAre)
{
    injected = {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, .failingMoves = 2};
    const std::string error = ::errorText([&] { rewriteWhole(file); });
    const std::vector<std::string> names = entriesOf(dir.path());
    ASSERT_EQ(names.size(), 2u);
    // The temporary file's name, and the backup's, which adds ".old" to it.
    const fs::path newContent = dir.path() / names[0];
    const fs::path oldContent = dir.path() / names[1];
    EXPECT_EQ(names[1], names[0] + ".old");
    EXPECT_EQ(error, errorText(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) + "; the old content is kept in \"" +
                         oldContent.string() + "\" and the new content in \"" + newContent.string() + "\"");
    EXPECT_EQ(readBytes(oldContent), kOneAttachment);
    EXPECT_EQ(readBytes(newContent), withCrLf(kOneAttachment));
}
