// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/SafeRewrite.h"
#include "ErrorText.h"
#include "Fixtures.h"
#include "Rewrite.h"
#include "TempDir.h"
#include "mailbox/Errors.h"
#include "mailbox/LineSource.h"
#include "mailbox/Removal.h"
#include "mailbox/Scan.h"
#include "HeadlessControls.h"

#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;

TEST(SafeRewrite, LeavesNoTemporaryFileBehind)
{
    TempDir dir;
    rewriteWhole(dir.write("Inbox", kOneAttachment));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
}

#ifndef _WIN32
// Windows has attributes instead, kept as SafeRewriteWindowsTest.cpp shows.
TEST(SafeRewrite, KeepsPermissionBits)
{
    TempDir dir;
    const auto file = dir.write("Inbox", kOneAttachment);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    rewriteWhole(file);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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

TEST(SafeRewrite, RefusesWhenTheMailboxChangedMeanwhile)
{
    TempDir dir;
    const auto file = dir.write("Inbox", "one\n");
    auto source = std::make_unique<mailbox::LineSource>(file);
    mailbox::SafeRewrite rewrite(file, source->identity(), source->identity().size);
    rewrite.write("one");
    rewrite.endLine();
    source.reset(); // on Windows, no other program may write the mailbox while it is read
    dir.write("Inbox", "one\ntwo, appended by a mail client\n");
    mailbox::InputFile reopened(file);
    EXPECT_EQ(errorText([&] { rewrite.commit(reopened, [] {}); }),
              "Cannot create file \"" + file.string() +
                  "\". The mailbox was changed by another program while it was processed");
    EXPECT_EQ(readBytes(file), "one\ntwo, appended by a mail client\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
}

TEST(SafeRewrite, UncommittedRewriteChangesNothing)
{
    TempDir dir;
    const auto file = dir.write("Inbox", "one\n");
    {
        mailbox::LineSource source(file);
        mailbox::SafeRewrite rewrite(file, source.identity(), source.identity().size);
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

// The replaced content is closed before the replacement, whatever the mailbox's size: this
// process keeps no descriptor of it.
TEST(SafeRewrite, KeepsNoDescriptorOfTheReplacedContent)
{
    TempDir dir;
    std::string large = kOneAttachment;
    while (large.size() < (std::size_t{64} << 20))
        large += "a body line of a message that is kept whole, long enough to fill the mailbox fast\n";
    for (const std::string& content : {kOneAttachment, large}) {
        const auto file = dir.write("Inbox", content);
        rewriteWhole(file);
        EXPECT_EQ(readBytes(file).size(), withCrLf(content).size());
    }
    for (const auto& descriptor : fs::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable; // the directory's own descriptor is gone by now
        const fs::path target = fs::read_symlink(descriptor.path(), unreadable);
        EXPECT_NE(target.parent_path(), dir.path()) << target;
    }
}
