// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/SafeRewrite.h"
#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "Rewrite.h"
#include "TempDir.h"
#include "mailbox/base/Errors.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/base/MailboxFile.h"
#include "mailbox/lines/InputFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TEST(SafeRewrite, LeavesNoTemporaryFileBehind)
{
    TempDir dir;
    rewriteWhole(dir.write("Inbox", kOneAttachment));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
}

#ifndef _WIN32
// Windows has attributes instead, kept as SafeRewriteWindowsTest.cpp shows, and names its
// temporary files otherwise.
TEST(SafeRewrite, KeepsPermissionBits)
{
    TempDir dir;
    const auto file = dir.write("Inbox", kOneAttachment);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    rewriteWhole(file);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The longest name the rewrite makes beside the mailbox, the old content's kept name
// ".<name>.quillmere-XXXXXX.kept", is the mailbox's with 23 bytes more; a name that leaves no room
// for them is refused before the mailbox is read, so before a List index error of the pass too.
TEST(SafeRewrite, RefusesANameWithNoRoomForItsLongestName)
{
    TempDir dir;
    const long nameMax = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 23);
    for (const long room : {23L, 22L, 18L}) {
        SCOPED_TRACE(room);
        const fs::path file = dir.write(std::string(static_cast<std::size_t>(nameMax - room), 'I'), kOneAttachment);
        const std::string error = errorText([&] { rewriteWhole(file); });
        if (room == 23) {
            EXPECT_EQ(error, "(no error)");
            EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment));
        } else {
            const std::string refusal =
                "Cannot create file \"" + file.string() + "\". The mailbox's name is too long for a temporary file beside it";
            EXPECT_EQ(error, refusal);
            EXPECT_EQ(readBytes(file), kOneAttachment);
            // Execute! before any List: refused before the count, so no line count is shown and
            // the progress never moves.
            HeadlessControls controls;
            const auto table = std::make_unique<mailbox::Table>();
            EXPECT_EQ(errorText([&] { mailbox::removeAttachments(file, controls, *table, controls.marks(), {}); }), refusal);
            EXPECT_EQ(controls.z, "");
            EXPECT_TRUE(controls.repaints.empty());
        }
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{file.filename().string()});
        fs::remove(file);
    }
}
#endif

TEST(SafeRewrite, ReplacesTheFileALinkChainPointsTo)
{
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const auto target = dir.write("real/Inbox", kOneAttachment);
    std::error_code refused;
    fs::create_symlink("real/Inbox", dir.path() / "first", refused);
    if (refused) // Windows lets only some users make links, and Wine none
        GTEST_SKIP() << "no symbolic links here: " << refused.message();
    fs::create_symlink("first", dir.path() / "second");
    rewriteWhole(dir.path() / "second");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "second"));
    EXPECT_EQ(fs::read_symlink(dir.path() / "first"), "real/Inbox");
    EXPECT_EQ(readBytes(target), withCrLf(kOneAttachment));
    EXPECT_EQ(entriesOf(dir.path() / "real"), std::vector<std::string>{"Inbox"});
}

// Another program writes to the mailbox after it was read: before the content is on disk, or
// while the last check for a running mail client reads the client's files, just before the
// replacement. Either way the mailbox keeps what was written.
TEST(SafeRewrite, RefusesWhenTheMailboxChangedMeanwhile)
{
    const std::string appended = "one\ntwo, appended by a mail client\n";
    for (const bool duringTheLastCheck : {false, true}) {
        SCOPED_TRACE(duringTheLastCheck ? "during the last check" : "before the commit");
        TempDir dir;
        const auto file = dir.write("Inbox", "one\n");
        const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
        mailbox::InputFile loaded(mailbox);
        mailbox::SafeRewrite rewrite(mailbox, loaded.identity(), loaded.identity().size);
        rewrite.write("one");
        rewrite.endLine();
        // Closed first: on Windows, no other program may write the mailbox while it is read.
        const std::function<void()> write = [&] {
            loaded.close();
            dir.write("Inbox", appended);
        };
        if (!duringTheLastCheck)
            write();
        const std::function<void()> lastCheck = duringTheLastCheck ? write : [] {};
        EXPECT_EQ(errorText([&] { rewrite.commit(loaded, lastCheck); }),
                  "Cannot create file \"" + file.string() +
                      "\". The mailbox was changed by another program while it was processed");
        EXPECT_EQ(readBytes(file), appended);
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
    }
}

TEST(SafeRewrite, UncommittedRewriteChangesNothing)
{
    TempDir dir;
    const auto file = dir.write("Inbox", "one\n");
    {
        const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
        mailbox::InputFile source(mailbox);
        mailbox::SafeRewrite rewrite(mailbox, source.identity(), source.identity().size);
        rewrite.write("something else");
        rewrite.endLine();
    }
    EXPECT_EQ(readBytes(file), "one\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
}

TEST(SafeRewrite, OtherHardLinksKeepTheOldContent)
{
    TempDir dir;
    const auto file = dir.write("Inbox", kOneAttachment);
    fs::create_hard_link(file, dir.path() / "snapshot");
    rewriteWhole(file);
    EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment));
    EXPECT_EQ(readBytes(dir.path() / "snapshot"), kOneAttachment);
}

#ifndef _WIN32
namespace {

/// The files in the directory that this process has open, as /proc/self/fd links them.
std::vector<fs::path> openFilesIn(const fs::path& directory)
{
    std::vector<fs::path> open;
    for (const auto& descriptor : fs::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable; // the iterator's own descriptor is gone by now
        const fs::path target = fs::read_symlink(descriptor.path(), unreadable);
        if (target.parent_path() == directory)
            open.push_back(target);
    }
    return open;
}

} // namespace

// The replaced content is closed before the replacement: this process keeps no descriptor of it.
TEST(SafeRewrite, KeepsNoDescriptorOfTheReplacedContent)
{
    TempDir dir;
    const fs::path directory = fs::canonical(dir.path());
    const auto file = dir.write("Inbox", "one\n");
    const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
    mailbox::InputFile loaded(mailbox);
    ASSERT_EQ(openFilesIn(directory), std::vector<fs::path>{directory / "Inbox"});
    mailbox::SafeRewrite rewrite(mailbox, loaded.identity(), loaded.identity().size);
    rewrite.write("one");
    rewrite.endLine();
    rewrite.commit(loaded, [] {});
    EXPECT_EQ(readBytes(file), "one\r\n");
    EXPECT_EQ(openFilesIn(directory), std::vector<fs::path>{});
}
#endif
