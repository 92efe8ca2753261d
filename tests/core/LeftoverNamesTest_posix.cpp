// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempDir.h"
#include "mailbox/rewrite/LeftoverNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A name as the rewrite makes it: mkstemp on the unit's pattern, in a real directory.
std::string madeTemporaryName(const fs::path& target)
{
    std::string name = mailbox::temporaryPattern(target).native();
    // mkstemp replaces the pattern's trailing X's in place, so it needs the string's writable,
    // NUL-terminated buffer.
    const int fd = ::mkstemp(name.data());
    // On failure the empty name fails the size check in the tests below.
    if (fd < 0)
        return {};
    ::close(fd);
    ::unlink(name.c_str());
    return fs::path(name).filename().native();
}

std::string filenameOf(const fs::path& path)
{
    return path.filename().native();
}

} // namespace

TEST(LeftoverNames, MadeNamesAreRecognisedAndNearMissesAreNot)
{
    TempDir dir;
    const fs::path target = dir.path() / "Inbox";
    const std::string made = madeTemporaryName(target);
    // mkstemp only substitutes the six X's, so a made name is exactly as long as its pattern.
    ASSERT_EQ(made.size(), std::string(".Inbox.quillmere-XXXXXX").size()) << made;
    ASSERT_EQ(mailbox::temporaryPattern(target).parent_path(), dir.path());
    // Two near misses of the same length: the last letter made '-' (not alphanumeric) and made
    // 0xE9 (above ASCII).
    std::string notAlnum = made;
    notAlnum.back() = '-';
    std::string highByte = made;
    highByte.back() = '\xE9';

    struct Row {
        const char* what;
        std::string name;
        bool leftover;
    };
    const Row rows[] = {
        {"the temporary name", made, true},
        {"its old-content name", filenameOf(mailbox::oldContentName(made)), true},
        {"the pattern itself, which mkstemp may make", filenameOf(mailbox::temporaryPattern(target)), true},
        {"the kept name", filenameOf(mailbox::keptName(made)), false},
        {"the kept name of the old-content name", filenameOf(mailbox::keptName(mailbox::oldContentName(made))), false},
        {"one letter short", made.substr(0, made.size() - 1), false},
        {"one letter more", made + "a", false},
        {"another suffix", made + ".bak", false},
        {"not mkstemp's letters", notAlnum, false},
        {"a byte above ASCII", highByte, false},
        {"not hidden", made.substr(1), false},
        {"another mailbox's", madeTemporaryName(dir.path() / "Sent"), false},
        {"a mailbox whose name begins with this one's", madeTemporaryName(dir.path() / "Inbox.sbd"), false},
        {"the mailbox itself", "Inbox", false},
        {"the mail client's summary", ".Inbox.msf", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(mailbox::isLeftoverName(row.name, "Inbox"), row.leftover) << row.what << ": " << row.name;
}

// Every name the rewrite makes beside the mailbox fits where the longest does: the old content's
// kept name.
TEST(LeftoverNames, TheLongestNameIsTheKeptName)
{
    TempDir dir;
    const fs::path target = dir.path() / "Inbox";
    const std::string made = madeTemporaryName(target);
    const std::size_t longest = mailbox::longestNameBeside(target);
    // The expected longest is the pattern with ".kept" added, and each of the temporary,
    // old-content and kept names must fit within it.
    EXPECT_EQ(longest, std::string(".Inbox.quillmere-XXXXXX.kept").size());
    for (const fs::path& name : {fs::path(made), mailbox::oldContentName(made), mailbox::keptName(made)})
        EXPECT_LE(filenameOf(name).size(), longest) << name;
}
