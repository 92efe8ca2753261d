// SPDX-License-Identifier: GPL-3.0-or-later
// The rewrite on Windows: the mailbox's attributes, a read-only mailbox, Thunderbird's
// parent.lock, and the mailbox held open by another handle.

#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "Rewrite.h"
#include "SystemReasons.h"
#include "TempDir.h"
#include "mailbox/base/MailboxFile.h"
#include "mailbox/base/WindowsApi.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the whole attribute mask, so tests compare every bit at once; INVALID_FILE_ATTRIBUTES
// comes back for a path Windows cannot query.
DWORD attributesOf(const fs::path& file)
{
    return ::GetFileAttributesW(file.c_str());
}

/// An open handle of the test's own, closed at the end; Windows checks sharing between the
/// handles of one process as between processes.
class OpenHandle {
public:
    // OPEN_EXISTING never creates the file; with sharing 0, any later open asking for read or
    // write access fails while this handle lives, even from code in this same process.
    OpenHandle(const fs::path& file, DWORD access, DWORD sharing)
        : handle_(::CreateFileW(file.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        // Throwing here means the destructor never runs on an invalid handle.
        if (handle_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + file.string());
    }
    ~OpenHandle() { ::CloseHandle(handle_); }
    // Not copyable, so the one handle is closed exactly once.
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

private:
    HANDLE handle_;
};

} // namespace

// Each attribute mix gets a fresh directory; the rewrite must keep the mask, write the withCrLf
// form and leave no other file beside the mailbox.
TEST(SafeRewriteWindows, KeepsTheMailboxsAttributes)
{
    struct Case {
        const char* name;
        DWORD attributes;
    };
    // FILE_ATTRIBUTE_NORMAL is valid only alone, so the first case clears every other bit.
    const Case cases[] = {
        {"none", FILE_ATTRIBUTE_NORMAL},
        {"archive", FILE_ATTRIBUTE_ARCHIVE},
        {"hidden", FILE_ATTRIBUTE_HIDDEN},
        {"system", FILE_ATTRIBUTE_SYSTEM},
        {"archive and hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {"not indexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.write("Inbox", kOneAttachment);
        ASSERT_TRUE(::SetFileAttributesW(file.c_str(), c.attributes)) << c.name;
        // The expected mask is read back after setting rather than taken from c.attributes, so
        // only its preservation by the rewrite is tested.
        const DWORD before = attributesOf(file);
        rewriteWhole(file);
        EXPECT_EQ(attributesOf(file), before) << c.name;
        EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment)) << c.name;
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"}) << c.name;
    }
}

// A read-only mailbox fails with the system's access-denied reason and leaves attributes, content
// and directory as they were.
TEST(SafeRewriteWindows, RefusesAReadOnlyMailbox)
{
    TempDir dir;
    const auto file = dir.write("Inbox", kOneAttachment);
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD before = attributesOf(file);
    // Without the bit set the refusal could not occur, so the test stops rather than check
    // nothing.
    ASSERT_NE(before & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(errorText([&] { rewriteWhole(file); }),
              "Cannot create file \"" + file.string() + "\". " + mailbox::systemReason(reasons::kAccessDenied));
    EXPECT_EQ(attributesOf(file), before);
    EXPECT_EQ(readBytes(file), kOneAttachment);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); // so that the directory can go
}

// While another handle holds parent.lock unshared, listing and Execute! both give the same refusal
// and leave the mailbox unchanged; once that handle closes, the rewrite goes through.
TEST(SafeRewriteWindows, ARunningMailClientsLockRefusesItsProfile)
{
    TempDir dir;
    fs::create_directories(dir.path() / "Profile" / "Mail" / "Local Folders");
    const auto mailbox = dir.write("Profile\\Mail\\Local Folders\\Inbox", kOneAttachment);
    // The lock file is empty: only the open handle on it marks the client as running, as the check
    // after the inner scope shows.
    const auto lock = dir.write("Profile\\parent.lock", "");
    {
        // Thunderbird holds the lock open for writing without sharing while it runs.
        OpenHandle client(lock, GENERIC_READ | GENERIC_WRITE, 0);
        EXPECT_TRUE(mailbox::mailClientRunning(mailbox::locateMailbox(mailbox)));
        HeadlessControls controls;
        auto table = std::make_unique<mailbox::Table>();
        const std::string refused =
            "Cannot open file \"" + mailbox.string() + "\". " + std::string(mailbox::kMailClientRunning);
        EXPECT_EQ(errorText([&] { mailbox::scan(mailbox, controls, *table); }), refused);
        // Execute! gets an empty scanned result here, so it is refused without any listing before
        // it.
        EXPECT_EQ(errorText([&] { mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {}); }),
                  refused);
        EXPECT_EQ(readBytes(mailbox), kOneAttachment);
    }
    EXPECT_FALSE(mailbox::mailClientRunning(mailbox::locateMailbox(mailbox)));
    rewriteWhole(mailbox);
    EXPECT_EQ(readBytes(mailbox), withCrLf(kOneAttachment));
}

namespace {

/// How a row names a folder: as it is, or another way that Windows takes for the same folder.
enum class Spelling { asIs, upperCase, lowerCase, shortName };

// Gives another name for the same file: the path with its case changed in place, or its short
// name; with no short name on the volume GetShortPathNameW returns the long path, and on failure
// it returns 0, leaving the name empty.
fs::path spelled(const fs::path& path, Spelling spelling)
{
    std::wstring text = path.wstring();
    switch (spelling) {
    case Spelling::asIs: break;
    case Spelling::upperCase: ::CharUpperW(text.data()); break;
    case Spelling::lowerCase: ::CharLowerW(text.data()); break;
    case Spelling::shortName: {
        std::wstring shortName(MAX_PATH, L'\0');
        shortName.resize(::GetShortPathNameW(text.c_str(), shortName.data(), MAX_PATH));
        return shortName;
    }
    }
    return text;
}

// One row of the parameterised test; name also becomes the instance's name through the lambda at
// the instantiation.
struct NamedLayout {
    const char* name;
    Spelling localFolders; ///< how prefs.js names the Local Folders set on another disk
    Spelling mailbox;      ///< how the user names the mailbox in them
    bool inLocalFolders;   ///< false: a folder beside them, which no profile uses
};

// Found by argument lookup, so gtest prints a row by its name in failure messages instead of as
// raw bytes.
void PrintTo(const NamedLayout& layout, std::ostream* out)
{
    *out << layout.name;
}

class MailClientLockWindows : public testing::TestWithParam<NamedLayout> {};

} // namespace

// Thunderbird on Windows writes a Local Folders set on another disk into prefs.js with its
// backslashes escaped, and the profile's absolute path into profiles.ini as it stands. Windows
// takes the folder under other names too, which all lead to the same file id.
TEST_P(MailClientLockWindows, RefusesTheMailboxesOfLocalFoldersSetElsewhereHoweverNamed)
{
    const NamedLayout& layout = GetParam();
    TempDir dir;
    fs::create_directories(dir.path() / "Thunderbird");
    fs::create_directories(dir.path() / "Profile");
    const fs::path localFolders = dir.path() / "D" / "Local Folders";
    fs::create_directories(localFolders);
    // Local Folders Old starts with the set's name, so a plain prefix comparison of path strings
    // would wrongly place its mailbox inside the set.
    fs::create_directories(dir.path() / "D" / "Local Folders Old");
    const fs::path content =
        dir.write(layout.inLocalFolders ? "D\\Local Folders\\Inbox" : "D\\Local Folders Old\\Inbox", kOneAttachment);
    const fs::path named = spelled(content, layout.mailbox);
    const fs::path folder = spelled(localFolders, layout.localFolders);
    // A spelling that yields the same text, such as a path already in that case, tests nothing
    // new, so the row is skipped.
    if (named == content.wstring() && layout.mailbox != Spelling::asIs)
        GTEST_SKIP() << "no other name for " << content.string() << " here";
    if (folder == localFolders.wstring() && layout.localFolders != Spelling::asIs)
        GTEST_SKIP() << "no other name for " << localFolders.string() << " here";
    const std::string profile = (dir.path() / "Profile").string();
    dir.write("Thunderbird\\profiles.ini", "[Profile0]\r\nName=default\r\nIsRelative=0\r\nPath=" + profile + "\r\n");
    std::string escaped;
    // Each backslash is doubled, as the comment above says prefs.js stores them: one separator
    // becomes two backslash characters.
    for (const char c : folder.string())
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    dir.write("Profile\\prefs.js", "user_pref(\"mail.server.server1.directory\", \"" + escaped + "\");\r\n");
    const auto lock = dir.write("Profile\\parent.lock", "");
    // homes points the lookup at this directory's profiles.ini, whose absolute Path names the
    // Profile folder.
    const std::vector<fs::path> homes{dir.path() / "Thunderbird"};
    const mailbox::MailboxFile mailbox = mailbox::locateMailbox(named);
    {
        OpenHandle client(lock, GENERIC_READ | GENERIC_WRITE, 0);
        // value_or turns no detection into a fixed text, so a failure shows which way the row
        // went; rows beside the set expect nothing seen even while the lock is held.
        EXPECT_EQ(mailbox::mailClientRunning(mailbox, homes).value_or("(running not seen)"),
                  layout.inLocalFolders ? std::string(mailbox::kMailClientRunning) : "(running not seen)");
    }
    EXPECT_EQ(mailbox::mailClientRunning(mailbox, homes), std::nullopt);
}

// The lambda names each instance after its row, so row names must be distinct and valid in a test
// name.
INSTANTIATE_TEST_SUITE_P(
    MailClientLock, MailClientLockWindows,
    testing::Values(NamedLayout{"TheSameName", Spelling::asIs, Spelling::asIs, true},
                    NamedLayout{"TheMailboxInUpperCase", Spelling::asIs, Spelling::upperCase, true},
                    NamedLayout{"TheMailboxInLowerCase", Spelling::asIs, Spelling::lowerCase, true},
                    NamedLayout{"LocalFoldersSetInUpperCase", Spelling::upperCase, Spelling::asIs, true},
                    NamedLayout{"TheMailboxsShortName", Spelling::asIs, Spelling::shortName, true},
                    NamedLayout{"LocalFoldersSetByTheirShortName", Spelling::shortName, Spelling::asIs, true},
                    NamedLayout{"AFolderBesideThem", Spelling::asIs, Spelling::asIs, false},
                    NamedLayout{"AFolderBesideThemInLowerCase", Spelling::asIs, Spelling::lowerCase, false},
                    NamedLayout{"AFolderBesideThemByItsShortName", Spelling::asIs, Spelling::shortName, false}),
    [](const testing::TestParamInfo<NamedLayout>& row) { return std::string(row.param.name); });
