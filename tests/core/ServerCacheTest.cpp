// SPDX-License-Identifier: GPL-3.0-or-later
// Thunderbird's offline copies of server folders are refused, saying why, before the first read:
// a folder of an imap or nntp server that a listed profile's preferences set (user.js over
// prefs.js), found by identity, and ImapMail/ or News/ of a profile that no profiles.ini lists.
// Local Folders, POP3 and movemail accounts are rewritten as before.

#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "LayoutFiles.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/thunderbird/ServerCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Refusal = mailbox::ServerCacheRefusal;
using Kind = Refusal::Kind;

namespace {

// One row of the parametrized test: the files and links built under the temporary root, the
// mailbox path, and the refusal expected, or std::nullopt when the mailbox must pass untouched.
struct Layout {
    const char* name;
    std::vector<File> files;
    std::vector<Link> links;
    const char* mailbox; ///< the path as the user names it; a mailbox is made there unless a file or link is
    std::optional<Refusal> refusal;
};

// gtest prints a parameter through a PrintTo found beside its type, so failures and test listings
// show only the row's name and not the contents of its files.
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

// The only Thunderbird home the test hands to refuseServerCache. It is relative to the temporary
// root, like every path in the rows.
const char* const kHome = "home/.thunderbird";
// Lists a single relative profile "p", so home/.thunderbird/p counts as a listed profile and its
// prefs.js and user.js decide which of its folders belong to servers.
const File kListed{"home/.thunderbird/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p\nDefault=1\n"};
// These mailbox paths are shared by many rows. They are an IMAP server's folder, a Local Folders
// inbox and a newsgroup file, all inside profile p and matching the servers kPrefs sets.
const char* const kImapInbox = "home/.thunderbird/p/ImapMail/imap.example.org/INBOX";
const char* const kLocalInbox = "home/.thunderbird/p/Mail/Local Folders/Inbox";
const char* const kNewsgroup = "home/.thunderbird/p/News/news.example.org/comp.mail.misc";
/// As Thunderbird writes the servers of a profile with Local Folders, an IMAP and a news account.
const File kPrefs{"home/.thunderbird/p/prefs.js",
                  "// Mozilla User Preferences\n"
                  "user_pref(\"mail.server.server1.directory\", \"@/home/.thunderbird/p/Mail/Local Folders\");\n"
                  "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]Mail/Local Folders\");\n"
                  "user_pref(\"mail.server.server1.hostname\", \"Local Folders\");\n"
                  "user_pref(\"mail.server.server1.type\", \"none\");\n"
                  "user_pref(\"mail.server.server2.directory\", \"@/home/.thunderbird/p/ImapMail/imap.example.org\");\n"
                  "user_pref(\"mail.server.server2.directory-rel\", \"[ProfD]ImapMail/imap.example.org\");\n"
                  "user_pref(\"mail.server.server2.hostname\", \"imap.example.org\");\n"
                  "user_pref(\"mail.server.server2.type\", \"imap\");\n"
                  "user_pref(\"mail.server.server3.directory-rel\", \"[ProfD]News/news.example.org\");\n"
                  "user_pref(\"mail.server.server3.hostname\", \"news.example.org\");\n"
                  "user_pref(\"mail.server.server3.type\", \"nntp\");\n"};
// The refusal for INBOX on imap.example.org, shared by every row that reaches that same folder by
// another route: by path, through a link, or in an unlisted profile.
const Refusal kInboxRefused{Kind::imapFolder, "INBOX", "imap.example.org"};

// Gathers every row, adding the rows that need symbolic links only where they are built.
std::vector<Layout> layouts()
{
    // Rows that run on every platform. They cover several cases. A .sbd subfolder must be named as
    // Thunderbird shows it (INBOX/Lists/Debian). A server without a hostname is named by its
    // folder's last component. user.js overrides prefs.js both in type and in folder. A listed
    // profile's ImapMail folder that no server sets passes. An unlisted profile's ImapMail or News
    // is refused when prefs.js, times.json, .parentlock or parent.lock marks it as a profile.
    std::vector<Layout> rows{
        {"AnImapServersFolderInTheProfile", {kListed, kPrefs}, {}, kImapInbox, kInboxRefused},
        {"AnImapSubfolderShownAsThunderbirdShowsIt",
         {kListed, kPrefs},
         {},
         "home/.thunderbird/p/ImapMail/imap.example.org/INBOX.sbd/Lists.sbd/Debian",
         Refusal{Kind::imapFolder, "INBOX/Lists/Debian", "imap.example.org"}},
        {"ANewsgroup", {kListed, kPrefs}, {}, kNewsgroup, Refusal{Kind::newsgroup, "comp.mail.misc", "news.example.org"}},
        {"LocalFolders", {kListed, kPrefs}, {}, kLocalInbox, std::nullopt},
        {"AnImapServersAbsoluteFolderOutsideTheProfile",
         {kListed,
          {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server4.directory\", \"@/disk/imap\");\n"
                                           "user_pref(\"mail.server.server4.hostname\", \"mail.example.org\");\n"
                                           "user_pref(\"mail.server.server4.type\", \"imap\");\n"}},
         {},
         "disk/imap/Sent",
         Refusal{Kind::imapFolder, "Sent", "mail.example.org"}},
        {"AServerWithoutAHostNameNamedByItsFolder",
         {kListed,
          {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server4.directory\", \"@/disk/imap\");\n"
                                           "user_pref(\"mail.server.server4.type\", \"imap\");\n"}},
         {},
         "disk/imap/INBOX",
         Refusal{Kind::imapFolder, "INBOX", "imap"}},
        {"APop3Account",
         {kListed,
          {"home/.thunderbird/p/prefs.js",
           "user_pref(\"mail.server.server4.directory-rel\", \"[ProfD]Mail/pop.example.org\");\n"
           "user_pref(\"mail.server.server4.hostname\", \"pop.example.org\");\n"
           "user_pref(\"mail.server.server4.type\", \"pop3\");\n"}},
         {},
         "home/.thunderbird/p/Mail/pop.example.org/Inbox",
         std::nullopt},
        {"AMovemailAccount",
         {kListed,
          {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server4.directory\", \"@/disk/spool\");\n"
                                           "user_pref(\"mail.server.server4.type\", \"movemail\");\n"}},
         {},
         "disk/spool/Inbox",
         std::nullopt},
        {"UserJsMakesAnImapServerOfAPop3One",
         {kListed,
          {"home/.thunderbird/p/prefs.js",
           "user_pref(\"mail.server.server4.directory-rel\", \"[ProfD]Mail/mail.example.org\");\n"
           "user_pref(\"mail.server.server4.hostname\", \"mail.example.org\");\n"
           "user_pref(\"mail.server.server4.type\", \"pop3\");\n"},
          {"home/.thunderbird/p/user.js", "user_pref(\"mail.server.server4.type\", \"imap\");\n"}},
         {},
         "home/.thunderbird/p/Mail/mail.example.org/INBOX",
         Refusal{Kind::imapFolder, "INBOX", "mail.example.org"}},
        {"UserJsMovesTheImapServersFolder",
         {kListed, kPrefs,
          {"home/.thunderbird/p/user.js",
           "user_pref(\"mail.server.server2.directory-rel\", \"[ProfD]ImapMail/moved\");\n"}},
         {},
         kImapInbox,
         std::nullopt},
        {"LocalFoldersSetInsideAnImapServersFolder",
         {kListed, kPrefs,
          {"home/.thunderbird/p/user.js",
           "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]ImapMail/imap.example.org/Local\");\n"}},
         {},
         "home/.thunderbird/p/ImapMail/imap.example.org/Local/Inbox",
         std::nullopt},
        {"AListedProfilesImapMailThatNoServerHas",
         {kListed, kPrefs},
         {},
         "home/.thunderbird/p/ImapMail/old.example.org/INBOX",
         std::nullopt},
        {"AnUnlistedProfilesImapMail",
         {{"profile/prefs.js", ""}},
         {},
         "profile/ImapMail/imap.example.org/INBOX.sbd/Sub",
         Refusal{Kind::imapFolder, "INBOX/Sub", "imap.example.org"}},
        {"AnUnlistedProfilesNewsKnownByItsTimes",
         {{"profile/times.json", "{}"}},
         {},
         "profile/News/news.example.org/comp.mail.misc",
         Refusal{Kind::newsgroup, "comp.mail.misc", "news.example.org"}},
        {"AnUnlistedProfileKnownByItsLinuxLock",
         {{"profile/.parentlock", ""}},
         {},
         "profile/ImapMail/imap.example.org/INBOX",
         kInboxRefused},
        {"AnUnlistedProfileKnownByItsWindowsLock",
         {{"profile/parent.lock", ""}},
         {},
         "profile/ImapMail/imap.example.org/INBOX",
         kInboxRefused},
        {"ImapMailOutsideAProfile", {}, {}, "backup/ImapMail/imap.example.org/INBOX", std::nullopt},
        {"AFileOfImapMailItself", {{"profile/prefs.js", ""}}, {}, "profile/ImapMail/INBOX", std::nullopt},
        {"AnUnlistedProfilesLocalFolders", {{"profile/prefs.js", ""}}, {}, "profile/Mail/Local Folders/Inbox",
         std::nullopt},
    };
#ifndef _WIN32
    // Rows where the mailbox or a folder on its path is a symbolic link. The server folder must be
    // recognised whether the link points at it, the profile was moved and linked back, a Local
    // Folders name links into ImapMail, or the copy's own file links elsewhere.
    const std::vector<Layout> linked{
        {"TheServersFolderNamedThroughALink",
         {kListed, kPrefs, {kImapInbox, ""}},
         {{"shortcut", "@/home/.thunderbird/p/ImapMail/imap.example.org"}},
         "shortcut/INBOX",
         kInboxRefused},
        {"TheProfileMovedAndLinkedBack",
         {kListed,
          {"disk/p/prefs.js", "user_pref(\"mail.server.server2.directory\", \"@/home/.thunderbird/p/ImapMail/h\");\n"
                              "user_pref(\"mail.server.server2.type\", \"imap\");\n"}},
         {{"home/.thunderbird/p", "@/disk/p"}},
         "disk/p/ImapMail/h/INBOX",
         Refusal{Kind::imapFolder, "INBOX", "h"}},
        {"ACopyLinkedIntoLocalFolders",
         {kListed, kPrefs, {kImapInbox, ""}},
         {{kLocalInbox, "@/home/.thunderbird/p/ImapMail/imap.example.org/INBOX"}},
         kLocalInbox,
         kInboxRefused},
        {"ACopyWhoseFileIsLinkedToAnotherDisk",
         {kListed, kPrefs, {"disk/INBOX", ""}},
         {{kImapInbox, "@/disk/INBOX"}},
         kImapInbox,
         kInboxRefused},
    };
    // Appended after the portable rows, so the same test names exist everywhere and these four are
    // only missing on Windows.
    rows.insert(rows.end(), linked.begin(), linked.end());
#endif
    return rows;
}

// The fixture holds no state; everything a run needs comes from the Layout parameter.
class ServerCacheLayout : public testing::TestWithParam<Layout> {};

TEST_P(ServerCacheLayout, RefusesThunderbirdsCopiesOfServerFoldersOnly)
{
    const Layout& layout = GetParam();
    TempDir dir;
    // Canonicalising removes any link in the temporary directory's own path. Paths the code
    // resolves then agree with the paths this test builds from root.
    const fs::path root = fs::canonical(dir.path());
    makeLayout(root, layout.files, layout.links);
    const fs::path mailbox = root / layout.mailbox;
    // Looks at the entry itself, not at where a link leads. A row's own file or link is kept, and
    // only a missing mailbox is written with kOneAttachment.
    if (!fs::exists(fs::symlink_status(mailbox)))
        dir.write(layout.mailbox, kOneAttachment);

    // A refused row expects the full message cannotOpen builds from the mailbox path as given. A
    // passing row expects the text errorText is compared with when the call throws nothing.
    const std::string expected =
        layout.refusal ? mailbox::cannotOpen(mailbox, layout.refusal->reason()).what() : "(no error)";
    // The mailbox is passed as the user names it, not canonicalised, so the message carries that
    // path. kHome is the only home searched for profiles.ini.
    EXPECT_EQ(errorText([&] { mailbox::refuseServerCache(mailbox::locateMailbox(mailbox), {root / kHome}); }), expected);
}

// Each test is named by its row's name, so the names must stay unique and be valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(ServerCache, ServerCacheLayout, testing::ValuesIn(layouts()),
                         [](const testing::TestParamInfo<Layout>& row) { return std::string(row.param.name); });

// Fixes the exact wording of both kinds of refusal, since users read these reasons in place of the
// list.
TEST(ServerCache, SaysWhatTheCopyIsAndWhatToDoInstead)
{
    EXPECT_EQ(kInboxRefused.reason(),
              "This is Thunderbird's offline copy of the IMAP folder INBOX on imap.example.org. The attachments "
              "stay on the server, and Thunderbird would download the messages again. Remove attachments in "
              "Thunderbird, or shrink the copy under Synchronization & Storage");
    EXPECT_EQ((Refusal{Kind::newsgroup, "comp.mail.misc", "news.example.org"}.reason()),
              "This is Thunderbird's offline copy of the newsgroup comp.mail.misc on news.example.org. The "
              "articles and their attachments stay on the server, and Thunderbird would download them again. "
              "Shrink the copy under Synchronization & Storage");
}

/// Counts the beats, one at every block the commands read.
class CountingControls : public HeadlessControls {
public:
    // Each heartbeat stands for one block read, so a count of zero shows that nothing was read.
    void heartbeat() override { ++beats; }
    int beats = 0;
};

// List and Execute! ask first: nothing is listed, not a block of the copy is read, and nothing is
// made beside it; a Local Folders mailbox of the same profile is read and rewritten.
TEST(ServerCache, ListAndExecuteRefuseTheCopyBeforeTheFirstRead)
{
    TempDir dir;
    // An empty prefs.js is enough to mark "profile" as a profile that no profiles.ini lists, so
    // its ImapMail copy is refused even with no home given.
    dir.write("profile/prefs.js", "");
    const fs::path copy = dir.write("profile/ImapMail/imap.example.org/INBOX", kOneAttachment);
    const fs::path local = dir.write("profile/Mail/Local Folders/Inbox", kOneAttachment);
    const std::string refused = mailbox::cannotOpen(copy, kInboxRefused.reason()).what();
    auto table = std::make_unique<mailbox::Table>();

    CountingControls controls;
    EXPECT_EQ(errorText([&] { mailbox::scan(copy, controls, *table); }), refused);
    EXPECT_TRUE(controls.items.empty());
    // Execute! is refused too, even when called with an empty ScannedFile and no successful List
    // before it.
    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(copy, controls, *table, controls.marks(), {}); }), refused);
    EXPECT_EQ(controls.beats, 0) << "the copy was read";
    EXPECT_TRUE(controls.repaints.empty());
    // The copy's bytes are unchanged, and its folder still holds only the copy, so no temporary or
    // backup file was left beside it.
    EXPECT_EQ(readBytes(copy), kOneAttachment);
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1);

    // The same profile's Local Folders inbox goes through List and Execute! as usual. Its beats
    // above zero show that the counter works, which gives the zero above its meaning.
    CountingControls localControls;
    const mailbox::ScannedFile scanned = mailbox::scan(local, localControls, *table);
    ASSERT_EQ(localControls.items.size(), 1U);
    localControls.items[0].checked = true;
    mailbox::removeAttachments(local, localControls, *table, localControls.marks(), scanned);
    EXPECT_GT(localControls.beats, 0);
    EXPECT_EQ(readBytes(local), kOneAttachmentRemoved);
}

#ifndef _WIN32
// A bind mount shows the server's folder under a path that no link resolution leads back to:
// only the file system's identity of the folder tells. The mount is made in a child process of
// its own mount namespace, so that it goes with the child.
TEST(ServerCache, RefusesTheCopyThroughABindMountOfTheServersFolder)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    // The server's INBOX holds real content, and mirror starts empty so that the bind mount can
    // cover it.
    makeLayout(root, {kListed, kPrefs, {kImapInbox, kOneAttachment.c_str()}}, {});
    fs::create_directories(root / "mirror");
    const fs::path mailbox = root / "mirror/INBOX";
    const fs::path seen = root / "seen";
    // The child exits with this status only when it cannot set up the mount, so the parent can
    // tell a skip from a failure.
    constexpr int kCannotMount = 77;

    // Assertions made in the child would not reach the parent, so the child writes its result to
    // "seen" and leaves with _exit. _exit also skips the destructor of its copy of dir, which
    // would otherwise delete the directory the parent still reads.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const fs::path server = (root / kImapInbox).parent_path();
        // A new mount namespace with / made recursively private keeps the bind mount from
        // spreading to the parent's namespace. The mount then ends with the child.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(server.c_str(), (root / "mirror").c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(kCannotMount);
        // Only the folder's file system identity can tie mirror/INBOX to the server folder set in
        // kPrefs.
        dir.write("seen", errorText([&] { mailbox::refuseServerCache(mailbox::locateMailbox(mailbox), {root / kHome}); }));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    // Mounting needs privileges that a normal test run may lack, so that case is skipped rather
    // than failed.
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no bind mount here: it needs root and a mount namespace";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The message must name the mailbox as given through mirror, not the server folder it resolves
    // to.
    EXPECT_EQ(readBytes(seen), mailbox::cannotOpen(mailbox, kInboxRefused.reason()).what());
}
#endif

} // namespace
