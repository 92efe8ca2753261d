// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/StaleLeftovers.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isThere(const fs::path& file)
{
    return fs::symlink_status(file).type() != fs::file_type::not_found;
}

} // namespace

TEST(StaleLeftovers, RemovesOnlyThisMailboxsOwnNames)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {".Inbox.quillmere-a1B2c3", true},
        {".Inbox.quillmere-a1B2c3.old", true},
        {".Inbox.quillmere-a1B2c", false},           // too short for a mkstemp name
        {".Inbox.quillmere-a1B2c3d", false},         // too long
        {".Inbox.quillmere-a1B2c3.bak", false},      // another suffix
        {".Inbox.quillmere-a1B2c3.kept", false},     // old content an error named
        {".Inbox.quillmere-a1B2c3.old.kept", false}, // the same, from its second name
        {".Inbox.quillmere-a1-2c3", false},          // not mkstemp's letters
        {".Inbox.sbd.quillmere-a1B2c3", false},      // a leftover of another mailbox
        {".Sent.quillmere-a1B2c3", false},           // of another mailbox
        {"Inbox.quillmere-a1B2c3", false},           // not hidden
        {".Inbox.msf", false},                       // the mail client's own index
        {"Inbox", false},                            // the mailbox itself
    };
    TempDir dir;
    for (const auto& c : cases)
        dir.write(c.name, "old mail");
    mailbox::removeStaleLeftovers(dir.path() / "Inbox", std::chrono::seconds{0});
    for (const auto& c : cases)
        EXPECT_EQ(isThere(dir.path() / c.name), !c.removed) << c.name;
}

TEST(StaleLeftovers, KeepsWhatIsNoRegularFile)
{
    TempDir dir;
    dir.write("Inbox", "mail");
    fs::create_directory(dir.path() / ".Inbox.quillmere-dir123");
    fs::create_symlink("Inbox", dir.path() / ".Inbox.quillmere-link12");
    mailbox::removeStaleLeftovers(dir.path() / "Inbox", std::chrono::seconds{0});
    EXPECT_TRUE(isThere(dir.path() / ".Inbox.quillmere-dir123"));
    EXPECT_TRUE(isThere(dir.path() / ".Inbox.quillmere-link12"));
    EXPECT_TRUE(isThere(dir.path() / "Inbox"));
}

TEST(StaleLeftovers, KeepsAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    TempDir dir;
    const auto theirs = dir.write(".Inbox.quillmere-theirs", "their rewrite");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    mailbox::removeStaleLeftovers(dir.path() / "Inbox", std::chrono::seconds{0});
    EXPECT_TRUE(isThere(theirs));
}

// A rewrite running beside this one keeps changing its file, so that file is younger than the age.
TEST(StaleLeftovers, ARewriteLeavesARecentLeftoverAlone)
{
    TempDir dir;
    const auto file = dir.write("Inbox", kOneAttachment);
    const auto running = dir.write(".Inbox.quillmere-Run123", "being written by another instance");
    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    mailbox::scan(file, controls, *table);
    mailbox::removeAttachments(file, controls, *table, controls.marks(), {});
    EXPECT_EQ(readBytes(running), "being written by another instance");
}
