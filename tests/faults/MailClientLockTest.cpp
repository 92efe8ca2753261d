// SPDX-License-Identifier: GPL-3.0-or-later
// A running mail client: while another process holds Thunderbird's profile lock, the List and
// Execute! commands refuse the mailboxes of that profile and change nothing. The table of
// profile layouts is in the core tests (MailClientLockTest_posix.cpp).

#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "InterruptingControls.h"
#include "LockHolder.h"
#include "TempDir.h"
#include "mailbox/base/Errors.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// This is the text expected when the profile is locked. It names the path as given to scan, so for
// a symlink it names the link, not its target.
std::string clientRunningText(const fs::path& mailbox)
{
    return "Cannot open file \"" + mailbox.string() +
           "\". The mail client that uses this mailbox is running; close it first";
}

// A .parentlock file exists but no process locks it. The removal runs to the end, so the file's
// presence alone is not taken for a running client.
TEST(MailClientLock, IgnoresALockFileThatNobodyHolds)
{
    TempDir dir;
    fs::create_directories(dir.path() / "profile/Mail");
    const fs::path mailbox = dir.write("profile/Mail/Inbox", kOneAttachment);
    dir.write("profile/.parentlock", "");

    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    mailbox::scan(mailbox, controls, *table);
    controls.items.at(0).checked = true;
    mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {});
    EXPECT_EQ(readBytes(mailbox), kOneAttachmentRemoved);
}

TEST(MailClientLock, CountsALockOnTheOpenFileDescription)
{
    TempDir dir;
    fs::create_directories(dir.path() / "profile/Mail");
    const fs::path mailbox = dir.write("profile/Mail/Inbox", kOneAttachment);
    // The constructor returns only once the child holds the lock, so the scan below already meets
    // it.
    LockHolder client(dir.path() / "profile/.parentlock", LockHolder::Kind::openFileDescription);

    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    EXPECT_EQ(errorText([&] { mailbox::scan(mailbox, controls, *table); }), clientRunningText(mailbox));
}

// The link lies outside the profile; the lock next to the target's profile must still refuse the
// scan, and the target keeps its bytes.
TEST(MailClientLock, LooksWhereALinkLeads)
{
    TempDir dir;
    fs::create_directories(dir.path() / "profile/Mail");
    const fs::path target = dir.write("profile/Mail/Inbox", kOneAttachment);
    const fs::path link = dir.path() / "Inbox-link";
    fs::create_symlink(target, link);
    LockHolder client(dir.path() / "profile/.parentlock");

    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    EXPECT_EQ(errorText([&] { mailbox::scan(link, controls, *table); }), clientRunningText(link));
    EXPECT_EQ(readBytes(target), kOneAttachment);
}

/// The client may start at any time after the list was made: before Execute! or while it runs.
TEST(MailClientLock, RefusesTheRewriteWhenTheClientStartsAfterTheList)
{
    // The false case takes the lock before Execute!. The true case takes it at the first repaint,
    // after the removal has loaded the mailbox.
    for (const bool duringPass : {false, true}) {
        SCOPED_TRACE(duringPass ? "client starts during the removal" : "client starts before the removal");
        TempDir dir;
        fs::create_directories(dir.path() / "profile/Mail");
        const fs::path mailbox = dir.write("profile/Mail/Inbox", kOneAttachment);
        const fs::path lock = dir.path() / "profile/.parentlock";

        InterruptingControls controls;
        auto table = std::make_unique<mailbox::Table>();
        mailbox::scan(mailbox, controls, *table);
        controls.items.at(0).checked = true;
        // It is optional so that the holder can be made inside the interruption yet outlive it,
        // until the end of this iteration.
        std::optional<LockHolder> client;
        if (duringPass)
            controls.interruption = [&] { client.emplace(lock); };
        else
            client.emplace(lock);

        EXPECT_EQ(errorText([&] { mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {}); }),
                  clientRunningText(mailbox));
        // In the during-the-pass case, this shows that the interruption did run and took the lock.
        EXPECT_TRUE(client.has_value());
        EXPECT_EQ(readBytes(mailbox), kOneAttachment);
        // Only Inbox may remain: a refused rewrite leaves no temporary or renamed file beside it.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mailbox.parent_path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Inbox"});
    }
}

} // namespace
