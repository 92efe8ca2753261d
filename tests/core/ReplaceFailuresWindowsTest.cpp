// SPDX-License-Identifier: GPL-3.0-or-later
// Every failure of the calls that put the rewritten mailbox in place on Windows, each made the
// way Microsoft documents its outcome: under the mailbox's name there is the old content or the
// complete new one, and no other file remains unless the error names it. Among them the failures
// while another program holds one of the files for a moment, as virus scanners and search
// indexers do, on a clock that only the rewrite's pauses move: a hold shorter than the bound is
// waited out; after a longer one the rewrite fails with the system's reason.

#include "ErrorText.h"
#include "FakeFileCallsWindows.h"
#include "Fixtures.h"
#include "TempDir.h"
#include "mailbox/rewrite/WindowsRetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace fs = std::filesystem;

namespace {

class ReplaceFailures : public testing::Test {
protected:
    void rewrite() const { rewriteWith(file, fakeCalls()); }

    std::string errorText(DWORD code) const
    {
        return "Cannot create file \"" + file.string() + "\". " + mailbox::systemReason(static_cast<int>(code));
    }

    /// The names beside the mailbox.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names = entriesOf(dir.path());
        std::erase(names, "Inbox");
        return names;
    }

    TempDir dir;
    fs::path file = dir.write("Inbox", kOneAttachment);
};

class BusyFiles : public ReplaceFailures {};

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
        {"replacement not moved, then moved", {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2}, 0, true},
        {"replacement not moved, old content put back",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, .failingMoves = 1},
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         false},
        {"sharing violation", {.replaceError = ERROR_SHARING_VIOLATION}, ERROR_SHARING_VIOLATION, false},
        {"no failure", {}, 0, true},
    };
    for (const Case& c : cases) {
        dir.write("Inbox", kOneAttachment);
        inject(c.failure);
        EXPECT_EQ(::errorText([&] { rewrite(); }), c.reported == 0 ? "(no error)" : errorText(c.reported)) << c.name;
        EXPECT_EQ(readBytes(file), c.newContent ? withCrLf(kOneAttachment) : kOneAttachment) << c.name;
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"}) << c.name;
    }
}

TEST_F(ReplaceFailures, WhenNeitherContentCanTakeTheNameTheErrorSaysWhereBothAre)
{
    inject({.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, .failingMoves = 2});
    const std::string error = ::errorText([&] { rewrite(); });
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

TEST_F(BusyFiles, AHoldShorterThanTheBoundIsWaitedOut)
{
    struct Case {
        const char* name;
        Injected hold;
    };
    const Case cases[] = {
        {"new content, 0.3 s", {.heldFiles = kNewContent, .heldForMs = 300}},
        {"new content, 1.5 s, lock violation",
         {.heldFiles = kNewContent, .heldError = ERROR_LOCK_VIOLATION, .heldForMs = 1500}},
        {"mailbox, 0.3 s", {.heldFiles = kMailbox, .heldError = ERROR_UNABLE_TO_REMOVE_REPLACED, .heldForMs = 300}},
        {"mailbox, 1.5 s, access denied", {.heldFiles = kMailbox, .heldError = ERROR_ACCESS_DENIED, .heldForMs = 1500}},
        {"both, 1.9 s",
         {.heldFiles = kMailbox | kNewContent, .heldError = ERROR_UNABLE_TO_MOVE_REPLACEMENT, .heldForMs = 1900}},
        {"old content, as it is removed", {.heldFiles = kOldContent, .heldForMs = 1500}},
        {"new content, as it is moved after the replacement failed",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
          .heldFiles = kNewContent,
          .heldForMs = 1500,
          .heldAfterReplace = true}},
    };
    for (const Case& c : cases) {
        dir.write("Inbox", kOneAttachment);
        inject(c.hold);
        EXPECT_EQ(::errorText([&] { rewrite(); }), "(no error)") << c.name;
        EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment)) << c.name;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(BusyFiles, AfterTheBoundTheErrorIsTheSystemsAndNamesEveryFileLeft)
{
    struct Case {
        const char* name;
        Injected hold;
        DWORD reported;
        bool newContent;  ///< whether the mailbox ends with the new content
        const char* left; ///< which content the file left beside it holds, if any
    };
    const Case cases[] = {
        {"mailbox", {.heldFiles = kMailbox, .heldForMs = kForever}, ERROR_SHARING_VIOLATION, false, nullptr},
        {"new content", {.heldFiles = kNewContent, .heldForMs = kForever}, ERROR_SHARING_VIOLATION, false, "new"},
        {"old content", {.heldFiles = kOldContent, .heldForMs = kForever}, ERROR_SHARING_VIOLATION, true, "old"},
        {"new content, after the replacement moved the old aside",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
          .heldFiles = kNewContent,
          .heldForMs = kForever,
          .heldAfterReplace = true},
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         false,
         "new"},
    };
    for (const Case& c : cases) {
        dir.write("Inbox", kOneAttachment);
        inject(c.hold);
        const std::string error = ::errorText([&] { rewrite(); });
        EXPECT_EQ(readBytes(file), c.newContent ? withCrLf(kOneAttachment) : kOneAttachment) << c.name;
        const std::vector<std::string> names = leftovers();
        if (c.left == nullptr) {
            EXPECT_EQ(error, errorText(c.reported)) << c.name;
            EXPECT_EQ(names, std::vector<std::string>{}) << c.name;
            continue;
        }
        ASSERT_EQ(names.size(), 1u) << c.name;
        const fs::path left = dir.path() / names.front();
        const bool old = std::string(c.left) == "old";
        EXPECT_EQ(error, errorText(c.reported) + (old ? "; the mailbox has the new content and the old" : "; the new") +
                             " content is kept in \"" + left.string() + "\"")
            << c.name;
        EXPECT_EQ(readBytes(left), old ? kOneAttachment : withCrLf(kOneAttachment)) << c.name;
        fs::remove(left);
    }
}

TEST_F(BusyFiles, PausesGrowAndEndAtTheBound)
{
    inject({.heldFiles = kMailbox, .heldForMs = kForever});
    EXPECT_EQ(::errorText([&] { rewrite(); }), errorText(ERROR_SHARING_VIOLATION));
    const std::vector<DWORD>& pauses = pausesMade();
    ASSERT_GE(pauses.size(), 2u);
    EXPECT_EQ(pauses.front(), 1u);
    for (std::size_t i = 1; i + 1 < pauses.size(); ++i)
        EXPECT_EQ(pauses[i], std::min<DWORD>(2 * pauses[i - 1], 128)) << "pause " << i;
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), ULONGLONG{0}), mailbox::kBusyTimeoutMs);
    EXPECT_EQ(replaceCalls(), static_cast<int>(pauses.size()) + 1);
}

TEST_F(BusyFiles, AnErrorThatNoWaitMendsIsNotTriedAgain)
{
    inject({.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, .failingMoves = 1});
    EXPECT_EQ(::errorText([&] { rewrite(); }), errorText(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2));
    EXPECT_EQ(replaceCalls(), 1);
    EXPECT_EQ(pausesMade(), std::vector<DWORD>{});
    EXPECT_EQ(readBytes(file), kOneAttachment);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}
