// SPDX-License-Identifier: GPL-3.0-or-later
// Wherever a running Thunderbird keeps its folders: List and Execute! refuse a mailbox of every
// profile whose lock another process holds, found above the path as given, above the file it
// resolves to, and through the mail folders that a profile of one of Thunderbird's homes sets,
// the same folder by the file system's id however it is reached (a bind mount too); the lock is
// the fcntl lock on .parentlock, or the "lock" link that Thunderbird makes where it cannot take
// that lock.

#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "InterruptingControls.h"
#include "LayoutFiles.h"
#include "LockHolder.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <netdb.h>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// A folder bound over another, as `mount --bind` does, for the commands only.
struct Bind {
    const char* source;
    const char* target;
};

struct Layout {
    const char* name;
    std::vector<File> files; ///< besides the mailbox; folders are made as needed
    std::vector<Link> links;
    const char* mailbox; ///< the path as the user names it
    const char* content; ///< where the mailbox's bytes are; nullptr for the path named
    const char* lock;    ///< the .parentlock a client holds; nullptr for none
    const char* refusal; ///< the reason given, "@" for the test's folder; nullptr where the mailbox is rewritten
    std::vector<Bind> binds = {};
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

std::string replaced(std::string text, std::string_view what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

/// The address Thunderbird puts in its lock link: its host name's, up to the first dot, where
/// that resolves, else the loopback's.
std::string signingAddress()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    if (char* dot = std::strchr(name, '.'))
        *dot = '\0';
    const hostent* host = ::gethostbyname(name);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_addr_list[0] == nullptr)
        return "127.0.0.1";
    in_addr address{};
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    return ::inet_ntoa(address);
}

/// A process that has ended and been waited for, so that no process has its number.
pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

/// A link's target with {host}, {live} and {dead} made this host's address as Thunderbird signs
/// with it, a live process and a dead one.
std::string linkTarget(std::string target)
{
    if (target.find("{host}") != std::string::npos)
        target = replaced(target, "{host}", signingAddress());
    if (target.find("{live}") != std::string::npos)
        target = replaced(target, "{live}", std::to_string(::getpid()));
    if (target.find("{dead}") != std::string::npos)
        target = replaced(target, "{dead}", std::to_string(deadProcess()));
    return target;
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

using CommandTexts = std::array<std::string, 2>; ///< what List and Execute! said

/// Runs the commands in a child process with a mount namespace of its own, the folders bound in
/// it, so that the mounts go with the child. Nothing where the system gives no namespace; then
/// why in skipped.
std::optional<CommandTexts> withBinds(const std::vector<Bind>& binds, const fs::path& root,
                                      const std::function<CommandTexts()>& commands, std::string& skipped)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string report;
        const auto failed = [&](const char* what) { return "S" + std::string(what) + ": " + std::strerror(errno); };
        // Root makes a mount namespace alone; a user makes it inside a user namespace of its own,
        // mapped to the same user and group, so that the files keep their owners.
        const uid_t user = ::getuid();
        const gid_t group = ::getgid();
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << user << ' ' << user << " 1";
            std::ofstream("/proc/self/gid_map") << group << ' ' << group << " 1";
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            report = failed("no mount namespace of its own");
        } else {
            for (const Bind& bind : binds) {
                if (report.empty() &&
                    ::mount((root / bind.source).c_str(), (root / bind.target).c_str(), nullptr, MS_BIND, nullptr) != 0)
                    report = failed("cannot bind a folder");
            }
        }
        if (report.empty()) {
            // Nothing may leave the child but its report, or it would go on with the other tests.
            try {
                const CommandTexts texts = commands();
                report = "R" + texts[0] + '\0' + texts[1];
            } catch (const std::exception& error) {
                report = "R" + std::string(error.what()) + '\0';
            }
        }
        const bool written = ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child that binds the folders failed");
    if (report[0] == 'S') {
        skipped = report.substr(1);
        return std::nullopt;
    }
    const std::size_t between = report.find('\0');
    return CommandTexts{report.substr(1, between - 1), report.substr(between + 1)};
}

class ProfileLayout : public testing::TestWithParam<Layout> {};

const char* const kInbox = "home/.thunderbird/p/Mail/Local Folders/Inbox";
const char* const kProfilesIni = "[Profile0]\nName=default\nIsRelative=1\nPath=p\nDefault=1\n";
const char* const kLock = "home/.thunderbird/p/.parentlock";
const char* const kLockLink = "home/.thunderbird/p/lock";
const char* const kRunning = "The mail client that uses this mailbox is running; close it first";
const char* const kLinkedRunning =
    "The mail client that uses this mailbox is running; close it first, or remove its "
    "lock \"@/home/.thunderbird/p/lock\" if it is no longer running";

TEST_P(ProfileLayout, RefusesTheMailboxesOfALockedProfileThatUsesThem)
{
    const Layout& layout = GetParam();
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    for (const File& file : layout.files)
        writeFile(root / file.path, atRoot(file.text, root));
    const fs::path content = root / (layout.content ? layout.content : layout.mailbox);
    writeFile(content, kOneAttachment);
    for (const Link& link : layout.links) {
        fs::create_directories((root / link.path).parent_path());
        fs::create_symlink(linkTarget(atRoot(link.target, root)), root / link.path);
    }
    for (const Bind& bind : layout.binds)
        fs::create_directories(root / bind.target);
    const HomeAt home(root / "home");
    const fs::path mailbox = root / layout.mailbox;
    std::optional<LockHolder> client;
    if (layout.lock) {
        fs::create_directories((root / layout.lock).parent_path());
        client.emplace(root / layout.lock);
    }

    const auto commands = [&] {
        HeadlessControls controls;
        auto table = std::make_unique<mailbox::Table>();
        CommandTexts texts;
        texts[0] = errorText([&] { mailbox::scan(mailbox, controls, *table); });
        for (auto& item : controls.items)
            item.checked = true;
        texts[1] = errorText([&] { mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {}); });
        return texts;
    };
    std::string skipped;
    const std::optional<CommandTexts> texts =
        layout.binds.empty() ? commands() : withBinds(layout.binds, root, commands, skipped);
    if (!texts)
        GTEST_SKIP() << skipped;
    const std::string expected = layout.refusal
                                     ? "Cannot open file \"" + mailbox.string() + "\". " + atRoot(layout.refusal, root)
                                     : "(no error)";
    EXPECT_EQ((*texts)[0], expected);
    EXPECT_EQ((*texts)[1], expected);
    EXPECT_EQ(readBytes(content), layout.refusal ? kOneAttachment : kOneAttachmentRemoved);
    if (client) {
        EXPECT_TRUE(client->holds()) << "the check must leave the client's lock alone";
    }
}

INSTANTIATE_TEST_SUITE_P(
    MailClientLock, ProfileLayout,
    testing::Values(
        Layout{"InTheProfile", {}, {}, kInbox, nullptr, kLock, kRunning},
        Layout{"APop3AccountsFolder", {}, {}, "home/.thunderbird/p/Mail/pop.example.org/Inbox", nullptr, kLock, kRunning},
        Layout{"ASubfolder",
               {},
               {},
               "home/.thunderbird/p/Mail/Local Folders/Archives.sbd/2007",
               nullptr,
               kLock,
               kRunning},
        Layout{"AnotherProfilesLock", {}, {}, kInbox, nullptr, "home/.thunderbird/two/.parentlock", nullptr},
        Layout{"ALockBelowTheMailbox",
               {},
               {},
               "home/.thunderbird/p/Mail/Inbox",
               nullptr,
               "home/.thunderbird/p/Mail/Inbox.sbd/.parentlock",
               nullptr},
        Layout{"AMailboxLinkedOutOfTheProfile", {}, {{kInbox, "@/disk/Inbox"}}, kInbox, "disk/Inbox", kLock, kRunning},
        Layout{"ThroughALinkedLocalFolders",
               {},
               {{"home/.thunderbird/p/Mail/Local Folders", "@/disk/Local Folders"}},
               kInbox,
               "disk/Local Folders/Inbox",
               kLock,
               kRunning},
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
               kRunning},
        Layout{"LocalFoldersSetOutsideTheProfile",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               kRunning},
        Layout{"ASubfolderOfLocalFoldersSetOutside",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server2.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Archives.sbd/2007",
               nullptr,
               kLock,
               kRunning},
        Layout{"AFolderSetInUserJs",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/user.js", "user_pref('mail.server.server1.directory', '@/disk/Mail');\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               kRunning},
        Layout{"AnEscapedNonAsciiFolder",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Pocz\\u0105tek \\\"1\\\"\");\n"}},
               {},
               "disk/Pocz\xc4\x85tek \"1\"/Inbox",
               nullptr,
               kLock,
               kRunning},
        Layout{"TheSnapsHome",
               {{"home/snap/thunderbird/common/.thunderbird/profiles.ini",
                 "[Profile0]\nName=default\nIsRelative=0\nPath=@/profiles/snap\n"},
                {"profiles/snap/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               "profiles/snap/.parentlock",
               kRunning},
        Layout{"TheFlatpaksHome",
               {{"home/.var/app/org.mozilla.Thunderbird/.thunderbird/profiles.ini",
                 "[Profile0]\nName=default\nIsRelative=1\nPath=q\n"},
                {"home/.var/app/org.mozilla.Thunderbird/.thunderbird/q/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               "home/.var/app/org.mozilla.Thunderbird/.thunderbird/q/.parentlock",
               kRunning},
        Layout{
            "AnotherProfileOfTheHome",
            {{"home/.thunderbird/profiles.ini",
              "[Profile0]\nIsRelative=1\nPath=p\n\n[Profile1]\nIsRelative=1\nPath=other\n"},
             {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"},
             {"home/.thunderbird/other/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Other\");\n"}},
            {},
            "disk/Mail/Inbox",
            nullptr,
            "home/.thunderbird/other/.parentlock",
            nullptr},
        Layout{"AFolderWhoseNameOnlyBeginsLikeTheMailFolder",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mailbox/Inbox",
               nullptr,
               kLock,
               nullptr},
        Layout{"TheRelativeFolderWinsOverAnOldAbsoluteOne",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"
                 "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]Mail/Local Folders\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               nullptr},
        Layout{"AProfileThatNoProfilesIniLists",
               {{"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {},
               "disk/Mail/Inbox",
               nullptr,
               kLock,
               nullptr},
        Layout{"ALocalFoldersBoundElsewhere",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js",
                 "user_pref(\"mail.server.server1.directory\", \"@/home/.thunderbird/p/Mail/Local Folders\");\n"
                 "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]Mail/Local Folders\");\n"}},
               {},
               "mnt/Mail/Inbox",
               kInbox,
               kLock,
               kRunning,
               {{"home/.thunderbird/p/Mail/Local Folders", "mnt/Mail"}}},
        Layout{"ALockLinkOfALiveProcess", {}, {{kLockLink, "{host}:{live}"}}, kInbox, nullptr, nullptr, kLinkedRunning},
        Layout{"ALockLinkOfAProcessGone", {}, {{kLockLink, "{host}:{dead}"}}, kInbox, nullptr, nullptr, nullptr},
        Layout{
            "ALockLinkOfAnotherHost", {}, {{kLockLink, "192.0.2.1:{dead}"}}, kInbox, nullptr, nullptr, kLinkedRunning},
        Layout{"ALockLinkWithThePlusGoesByTheFcntlLock",
               {},
               {{kLockLink, "{host}:+{live}"}},
               kInbox,
               nullptr,
               nullptr,
               nullptr},
        Layout{"ALockLinkNamedByLocalFoldersSetOutside",
               {{"home/.thunderbird/profiles.ini", kProfilesIni},
                {"home/.thunderbird/p/prefs.js", "user_pref(\"mail.server.server1.directory\", \"@/disk/Mail\");\n"}},
               {{kLockLink, "{host}:{live}"}},
               "disk/Mail/Inbox",
               nullptr,
               nullptr,
               kLinkedRunning}),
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
              "Cannot open file \"" + mailbox.string() + "\". " + kRunning);
    EXPECT_TRUE(client.has_value());
    EXPECT_EQ(readBytes(mailbox), kOneAttachment);
    EXPECT_EQ(std::distance(fs::directory_iterator(mailbox.parent_path()), fs::directory_iterator()), 1);
}

} // namespace
