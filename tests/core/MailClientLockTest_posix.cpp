// SPDX-License-Identifier: GPL-3.0-or-later
// Wherever a running Thunderbird keeps its folders: List and Execute! refuse a mailbox of every
// profile whose lock another process holds, found above the path as given, above the file it
// resolves to, and through the mail folders that a profile of one of Thunderbird's homes sets.

#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "InterruptingControls.h"
#include "LockHolder.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Files of a layout, relative to the test's folder; "@" in a text stands for that folder.
struct File {
    const char* path;
    const char* text;
};

struct Link {
    const char* path;
    const char* target; ///< "@" for the test's folder
};

struct Layout {
    const char* name;
    std::vector<File> files; ///< besides the mailbox; folders are made as needed
    std::vector<Link> links;
    const char* mailbox;     ///< the path as the user names it
    const char* content;     ///< where the mailbox's bytes are; nullptr for the path named
    const char* lock;        ///< the held .parentlock
    bool refused;            ///< whether the locked profile uses the mailbox
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

std::string atRoot(std::string text, const fs::path& root)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        text.replace(at, 1, root.string());
        at += root.string().size() - 1;
    }
    return text;
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// HOME points at a folder of the test's own while it lives, as Thunderbird's homes lie there.
class HomeAt {
public:
    explicit HomeAt(const fs::path& home)
    {
        if (const char* old = std::getenv("HOME"))
            saved_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeAt()
    {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    std::optional<std::string> saved_;
};

std::string clientRunningText(const fs::path& mailbox)
{
    return "Cannot open file \"" + mailbox.string() + "\". " + std::string(mailbox::kMailClientRunning);
}

class ProfileLayout : public testing::TestWithParam<Layout> {};

const char* const kInbox = "home/.thunderbird/p/Mail/Local Folders/Inbox";
const char* const kProfilesIni = "[Profile0]\nName=default\nIsRelative=1\nPath=p\nDefault=1\n";
const char* const kLock = "home/.thunderbird/p/.parentlock";

TEST_P(ProfileLayout, RefusesTheMailboxesOfALockedProfileThatUsesThem)
{
    const Layout& layout = GetParam();
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    for (const File& file : layout.files)
        writeFile(root / file.path, atRoot(file.text, root));
    writeFile(root / (layout.content ? layout.content : layout.mailbox), kOneAttachment);
    for (const Link& link : layout.links) {
        fs::create_directories((root / link.path).parent_path());
        fs::create_symlink(atRoot(link.target, root), root / link.path);
    }
    fs::create_directories((root / layout.lock).parent_path());
    const HomeAt home(root / "home");
    const fs::path mailbox = root / layout.mailbox;
    LockHolder client(root / layout.lock);

    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    const std::string expected = layout.refused ? clientRunningText(mailbox) : "(no error)";
    EXPECT_EQ(errorText([&] { mailbox::scan(mailbox, controls, *table); }), expected);
    for (auto& item : controls.items)
        item.checked = true;
    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {}); }), expected);
    EXPECT_EQ(readBytes(mailbox), layout.refused ? kOneAttachment : kOneAttachmentRemoved);
    EXPECT_TRUE(client.holds()) << "the check must leave the client's lock alone";
}

INSTANTIATE_TEST_SUITE_P(
    MailClientLock, ProfileLayout,
    testing::Values(
        Layout{"InTheProfile", {}, {}, kInbox, nullptr, kLock, true},
        Layout{"ImapMail", {}, {}, "home/.thunderbird/p/ImapMail/imap.example.org/INBOX", nullptr, kLock, true},
        Layout{"ASubfolder", {}, {}, "home/.thunderbird/p/Mail/Local Folders/Archives.sbd/2007", nullptr, kLock, true},
        Layout{"AnotherProfilesLock", {}, {}, kInbox, nullptr, "home/.thunderbird/two/.parentlock", false},
        Layout{"ALockBelowTheMailbox", {}, {}, "home/.thunderbird/p/Mail/Inbox", nullptr,
               "home/.thunderbird/p/Mail/Inbox.sbd/.parentlock", false},
        Layout{"AMailboxLinkedOutOfTheProfile", {}, {{kInbox, "@/disk/Inbox"}}, kInbox, "disk/Inbox", kLock, true},
        Layout{"ThroughALinkedLocalFolders",
               {},
               {{"home/.thunderbird/p/Mail/Local Folders", "@/disk/Local Folders"}},
               kInbox,
               "disk/Local Folders/Inbox",
               kLock,
               true},
        Layout{"ALinkedLocalFoldersNamedWhereItLeads",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js",
                 "// Mozilla User Preferences\n"
                 "user_pref(\"mail.server.server1.directory\", \"@/home/.thunderbird/p/Mail/Local Folders\");\n"
                 "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]Mail/Local Folders\");\n"}},
               {{"home/.thunderbird/p/Mail/Local Folders", "@/disk/Local Folders"}},
               "disk/Local Folders/Inbox",
               nullptr,
               kLock,
               true},
        Layout{"LocalFoldersSetOutsideTheProfile",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               true},
        Layout{"ASubfolderOfLocalFoldersSetOutside",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server2.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Archives.sbd/2007",
               nullptr,
               kLock,
               true},
        Layout{"AFolderSetInUserJs",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/user.js", "user_pref('mail.server.server1.directory', '@/disk/Mail');\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               true},
        Layout{"AnEscapedNonAsciiFolder",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Pocz\\u0105tek \\\"1\\\"\");\n"}},
               {},
               "disk/Pocz\xc4\x85tek \"1\"/Inbox",
               nullptr,
               kLock,
               true},
        Layout{"TheSnapsHome",
               {{"home/snap/thunderbird/common/.thunderbird/profiles.ini",
                 "[Profile0]\nName=default\nIsRelative=0\nPath=@/profiles/snap\n"},
                {"profiles/snap/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               "profiles/snap/.parentlock",
               true},
        Layout{"TheFlatpaksHome",
               {{"home/.var/app/org.mozilla.Thunderbird/.thunderbird/profiles.ini",
                 "[Profile0]\nName=default\nIsRelative=1\nPath=q\n"},
                {"home/.var/app/org.mozilla.Thunderbird/.thunderbird/q/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               "home/.var/app/org.mozilla.Thunderbird/.thunderbird/q/.parentlock",
               true},
        Layout{"AnotherProfileOfTheHome",
               {{"home/.thunderbird/profiles.ini",
                 "[Profile0]\nIsRelative=1\nPath=p\n\n[Profile1]\nIsRelative=1\nPath=other\n"},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"},
                {"home/.thunderbird/other/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Other\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               "home/.thunderbird/other/.parentlock",
               false},
        Layout{"AFolderWhoseNameOnlyBeginsLikeTheMailFolder",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mailbox/Inbox",
               nullptr,
               kLock,
               false},
        Layout{"TheRelativeFolderWinsOverAnOldAbsoluteOne",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"
                 "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]Mail/Local Folders\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               false},
        Layout{"AProfileThatNoProfilesIniLists",
               {{"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               false}),
    [](const testing::TestParamInfo<Layout>& row) { return std::string(row.param.name); });

// Execute! asks again once the new content is on disk: a client started during the pass on a
// profile whose Local Folders lie elsewhere has the replacement refused.
TEST(MailClientLock, RefusesTheReplacementWhenAProfileThatUsesTheMailboxStartsDuringThePass)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    writeFile(root / "home/.thunderbird/profiles.ini", kProfilesIni);
    writeFile(root / "home/.thunderbird/p/prefs.js",
              "user_pref(\"mail.server.server1.directory\", \"" + (root / "disk/Mail").string() + "\");\n");
    const fs::path mailbox = root / "disk/Mail/Inbox";
    writeFile(mailbox, kOneAttachment);
    const HomeAt home(root / "home");

    InterruptingControls controls;
    auto table = std::make_unique<mailbox::Table>();
    mailbox::scan(mailbox, controls, *table);
    controls.items.at(0).checked = true;
    std::optional<LockHolder> client;
    controls.interruption = [&] { client.emplace(root / kLock); };
    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {}); }),
              clientRunningText(mailbox));
    EXPECT_TRUE(client.has_value());
    EXPECT_EQ(readBytes(mailbox), kOneAttachment);
    EXPECT_EQ(std::distance(fs::directory_iterator(mailbox.parent_path()), fs::directory_iterator()), 1);
}

} // namespace
