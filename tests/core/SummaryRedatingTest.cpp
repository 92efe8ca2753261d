// SPDX-License-Identifier: GPL-3.0-or-later
// Thunderbird reads a mailbox through its summary (<mailbox>.msf) while the size is the one it
// stored and the time within the profile's mail.db_timestamp_leeway (4000 s unless set) of the
// stored one: a new content of the old size beside a summary is dated past that, the same way
// on every platform; nothing else is re-dated.

#include "Fixtures.h"
#include "HeadlessControls.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace fs = std::filesystem;
using std::chrono::seconds;

namespace {

/// One message whose attachment body is a single line exactly as long, with its break, as the
/// number of lines the removal keeps, each of which gains a CR: removing it keeps the size.
std::string sameSizeOnceRemoved()
{
    const std::string head = "From - Mon Jan 01 00:00:00 2007\n"
                             "Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
                             "Content-Type: multipart/mixed; boundary=\"XYZ\"\n"
                             "\n"
                             "--XYZ\n"
                             "Content-Type: application/octet-stream; name=\"a.bin\"\n"
                             "\n";
    const std::string tail = "--XYZ--\n";
    const auto kept = std::count(head.begin(), head.end(), '\n') + std::count(tail.begin(), tail.end(), '\n');
    return head + std::string(static_cast<std::size_t>(kept - 1), 'A') + "\n" + tail;
}

/// List, the first message ticked or not, then Execute!.
void listAndRemove(const fs::path& file, bool checked)
{
    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    const mailbox::ScannedFile scanned = mailbox::scan(file, controls, *table);
    controls.items.at(0).checked = checked;
    mailbox::removeAttachments(file, controls, *table, controls.marks(), scanned);
}

struct Case {
    const char* name;
    std::string content;
    bool checked;
    bool summary;           ///< an Inbox.msf beside the mailbox
    const char* prefs;      ///< the profile's prefs.js above the mailbox; nullptr for none
    seconds age;            ///< how long before the run the old content was last changed
    std::optional<seconds> moved; ///< how much later the new content is dated; none: not re-dated
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class SummaryRedating : public testing::TestWithParam<Case> {};

TEST_P(SummaryRedating, DatesANewContentOfTheOldSizePastTheLeeway)
{
    const Case& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.path() / "profile" / "Mail" / "Local Folders");
    const fs::path file = dir.write("profile/Mail/Local Folders/Inbox", c.content);
    if (c.summary)
        dir.write("profile/Mail/Local Folders/Inbox.msf", "// <!-- <mdb:mork:z v=\"1.4\"/> -->\n");
    if (c.prefs)
        dir.write("profile/prefs.js", c.prefs);
    const auto before = fs::file_time_type::clock::now();
    fs::last_write_time(file, before - c.age);
    const auto old = fs::last_write_time(file);

    listAndRemove(file, c.checked);
    const auto after = fs::file_time_type::clock::now();

    const std::string rewritten = readBytes(file);
    EXPECT_NE(rewritten, c.content) << "the rewrite must have run";
    const auto dated = fs::last_write_time(file);
    if (c.moved)
        EXPECT_EQ(dated - old, *c.moved);
    else if (c.age > seconds(4000))
        // MinGW's std::filesystem reads file times in whole seconds.
        EXPECT_TRUE(dated > before - seconds(1) && dated <= after) << "dated by the clock, as any file written now";
    else
        EXPECT_LT(dated - old, c.age + seconds(60)) << "not re-dated";
}

const char* const kLeeway60 = "user_pref(\"mail.db_timestamp_leeway\", 60);\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SummaryRedating,
    testing::Values(
        Case{"TheOldSizeBesideASummary", sameSizeOnceRemoved(), true, true, nullptr, seconds(0), seconds(4001)},
        Case{"TheOldSizeWithoutASummary", sameSizeOnceRemoved(), true, false, nullptr, seconds(0), std::nullopt},
        Case{"TheProfilesOwnLeeway", sameSizeOnceRemoved(), true, true, kLeeway60, seconds(0), seconds(61)},
        Case{"ALeewayOfNoneAsksForAnotherSecond", sameSizeOnceRemoved(), true, true,
             "user_pref(\"mail.db_timestamp_leeway\", 0);\n", seconds(0), seconds(1)},
        Case{"AProfileWithoutTheSettingHasTheDefault", sameSizeOnceRemoved(), true, true,
             "user_pref(\"mail.server.server1.name\", \"Local Folders\");\n", seconds(0), seconds(4001)},
        // The clock is already past the leeway: the new content carries the clock's time.
        Case{"AnOldContentChangedLongAgo", sameSizeOnceRemoved(), true, true, nullptr, seconds(86400), std::nullopt},
        Case{"PartWayThroughTheLeeway", sameSizeOnceRemoved(), true, true, kLeeway60, seconds(30), seconds(61)},
        Case{"AnotherSizeBesideASummary", kOneAttachment, true, true, nullptr, seconds(0), std::nullopt}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// With every line kept and the size unchanged the bytes are the same, and so is the summary.
TEST(SummaryRedating, TheSameBytesKeepTheirTime)
{
    TempDir dir;
    const fs::path file = dir.write("Inbox", withCrLf(kOneAttachment));
    dir.write("Inbox.msf", "");
    const auto old = fs::last_write_time(file);
    listAndRemove(file, false);
    EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment));
    EXPECT_LT(fs::last_write_time(file) - old, seconds(60));
}

// Every profile that uses the mailbox must read it anew: the largest leeway decides.
TEST(SummaryRedating, TheLargestLeewayOfTheProfilesUsingTheMailbox)
{
    TempDir dir;
    fs::create_directories(dir.path() / "outer" / "inner" / "Mail");
    const fs::path file = dir.write("outer/inner/Mail/Inbox", sameSizeOnceRemoved());
    dir.write("outer/inner/Mail/Inbox.msf", "");
    dir.write("outer/prefs.js", "user_pref(\"mail.db_timestamp_leeway\", 120);\n");
    dir.write("outer/inner/prefs.js", kLeeway60);
    const auto old = fs::last_write_time(file);
    listAndRemove(file, true);
    EXPECT_EQ(fs::last_write_time(file) - old, seconds(121));
}

// Thunderbird keeps the summary beside the name it knows the folder by, a link's included.
TEST(SummaryRedating, LooksBesideALinkedMailbox)
{
    TempDir dir;
    fs::create_directories(dir.path() / "disk");
    const fs::path target = dir.write("disk/Inbox", sameSizeOnceRemoved());
    const fs::path link = dir.path() / "Inbox";
    std::error_code refused;
    fs::create_symlink(target, link, refused);
    if (refused) // Windows lets only some users make links, and Wine none
        GTEST_SKIP() << "no symbolic links here: " << refused.message();
    dir.write("Inbox.msf", "");
    const auto old = fs::last_write_time(target);
    listAndRemove(link, true);
    EXPECT_EQ(fs::last_write_time(target) - old, seconds(4001));
}

} // namespace
