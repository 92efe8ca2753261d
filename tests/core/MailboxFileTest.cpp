// SPDX-License-Identifier: GPL-3.0-or-later
// The mailbox worked out once: the file a name leads to, and its id as the file system tells it.

#include "mailbox/base/MailboxFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

using mailbox::locateMailbox;

TEST(MailboxFile, ResolvesAPlainNameToItsFileAndFolder)
{
    const TempDir dir;
    const std::filesystem::path inbox = dir.write("Inbox", "Date: x\r\n");
    const mailbox::MailboxFile file = locateMailbox(inbox);
    EXPECT_EQ(file.given, inbox);
    EXPECT_EQ(file.resolved, std::filesystem::canonical(inbox));
    EXPECT_EQ(file.folder, std::filesystem::canonical(dir.path()));
    ASSERT_TRUE(file.id.has_value());
    EXPECT_EQ(file.id, mailbox::fileIdOf(inbox));
}

TEST(MailboxFile, NameThatLeadsNowhereHasNoFile)
{
    const TempDir dir;
    const mailbox::MailboxFile file = locateMailbox(dir.path() / "missing");
    EXPECT_EQ(file.given, dir.path() / "missing");
    EXPECT_TRUE(file.resolved.empty());
    EXPECT_TRUE(file.folder.empty());
    EXPECT_FALSE(file.id.has_value());
}

TEST(MailboxFile, OtherFilesHaveOtherIds)
{
    const TempDir dir;
    const auto first = mailbox::fileIdOf(dir.write("a", "1"));
    const auto second = mailbox::fileIdOf(dir.write("b", "1"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_NE(mailbox::fileIdOf(dir.path()), first);
}

#ifdef _WIN32
// The file system's own name for the file, as the file system spells it, whatever the spelling
// of the name given: links and junctions are followed the same way.
TEST(MailboxFile, ResolvesToTheFileSystemsOwnName)
{
    const TempDir dir;
    const std::filesystem::path inbox = dir.write("Inbox", "Date: x\r\n");
    std::wstring shouted = inbox.native();
    for (wchar_t& c : shouted)
        c = static_cast<wchar_t>(std::towupper(c));
    const mailbox::MailboxFile file = locateMailbox(shouted);
    EXPECT_EQ(file.resolved.filename(), "Inbox");
    EXPECT_EQ(file.id, mailbox::fileIdOf(inbox));
}
#else
// Every other way of naming the same file: the id is the file system's, not the name's.
TEST(MailboxFile, EveryNameOfOneFileHasItsId)
{
    const TempDir dir;
    const std::filesystem::path inbox = dir.write("Inbox", "Date: x\r\n");
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_symlink(inbox, dir.path() / "link");
    std::filesystem::create_hard_link(inbox, dir.path() / "hard");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "sub" / "up");
    const auto id = mailbox::fileIdOf(inbox);
    for (const std::filesystem::path& name :
         {dir.path() / "link", dir.path() / "hard", dir.path() / "sub" / "up" / "Inbox",
          dir.path() / "sub" / ".." / "Inbox"}) {
        SCOPED_TRACE(name.string());
        const mailbox::MailboxFile file = locateMailbox(name);
        EXPECT_EQ(file.given, name);
        EXPECT_EQ(file.id, id);
    }
    // A link is resolved to the file it leads to, so that the new content replaces that file.
    EXPECT_EQ(locateMailbox(dir.path() / "link").resolved, std::filesystem::canonical(inbox));
    EXPECT_EQ(locateMailbox(dir.path() / "hard").resolved, std::filesystem::canonical(dir.path() / "hard"));
}
#endif

} // namespace
