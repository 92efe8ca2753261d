// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskModel.h"
#include "Crc32.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using power::Kind;
using power::Operation;

namespace {

// The builders fill Operation in the field order kind, path, otherPath, inode, otherInode, offset,
// data, leaving what a kind does not read empty or 0.
Operation existingFile(std::string path, std::uint64_t inode, std::string data)
{
    return {Kind::ExistingFile, std::move(path), {}, inode, 0, 0, std::move(data)};
}
Operation existingDirectory(std::string path, std::uint64_t inode)
{
    return {Kind::ExistingDirectory, std::move(path), {}, inode, 0, 0, {}};
}
Operation create(std::string path, std::uint64_t inode)
{
    return {Kind::Create, std::move(path), {}, inode, 0, 0, {}};
}
Operation write(std::uint64_t inode, std::uint64_t offset, std::string data)
{
    return {Kind::Write, {}, {}, inode, 0, offset, std::move(data)};
}
Operation truncate(std::uint64_t inode, std::uint64_t size)
{
    // The new size travels as the offset, which a truncation resizes to.
    return {Kind::Truncate, {}, {}, inode, 0, size, {}};
}
Operation syncFile(std::uint64_t inode)
{
    return {Kind::SyncFile, {}, {}, inode, 0, 0, {}};
}
Operation syncDirectory(std::string path)
{
    return {Kind::SyncDirectory, std::move(path), {}, 0, 0, 0, {}};
}
Operation rename(std::string from, std::string to, std::uint64_t inode)
{
    return {Kind::Rename, std::move(from), std::move(to), inode, 0, 0, {}};
}
Operation exchange(std::string a, std::string b, std::uint64_t inodeA, std::uint64_t inodeB)
{
    // inodeA is what path a holds before the exchange; afterwards a holds inodeB and b holds
    // inodeA.
    return {Kind::Exchange, std::move(a), std::move(b), inodeA, inodeB, 0, {}};
}
Operation unlinkName(std::string path)
{
    // Unlink carries no inode; the model binds the name to inode 0, which removes it.
    return {Kind::Unlink, std::move(path), {}, 0, 0, 0, {}};
}
Operation linkName(std::string path, std::uint64_t inode)
{
    return {Kind::Link, std::move(path), {}, inode, 0, 0, {}};
}

/// Every distinct disk after the operations, each as "name=content" pairs joined by spaces.
std::set<std::string> crashStates(const std::vector<Operation>& operations, std::size_t prefixes = 0)
{
    power::DiskModel model;
    for (const auto& operation : operations)
        model.apply(operation);
    std::set<std::string> states;
    // contentOf runs inside visit, before any other apply, as it must; prefixes 0 tries every
    // prefix, and the set merges states that print the same.
    model.forEachCrashState(prefixes, [&](const power::DiskState& state) {
        std::string text;
        // A directory prints as "name/", a file as "name=" and its content; the root has no name
        // and does not print.
        for (const auto& [name, entry] : state.entries)
            text +=
                (text.empty() ? "" : " ") + name + (entry.directory ? "/" : std::string("=") + model.contentOf(entry));
        states.insert(text);
    });
    return states;
}

struct ModelCase {
    const char* name;
    std::vector<Operation> operations;
    std::set<std::string> states;
};

// The root directory has inode 1 and no name; Inbox is inode 2 with "old" already durable, so
// cases write to inode 2 and create from 3.
const std::vector<Operation> kRoot = {existingDirectory("", 1), existingFile("Inbox", 2, "old")};

std::vector<Operation> afterRoot(std::vector<Operation> operations)
{
    // The root entries come first so that every case starts from the same durable disk.
    operations.insert(operations.begin(), kRoot.begin(), kRoot.end());
    return operations;
}

} // namespace

// Syncing only "a" leaves the rename waiting on "b", so both sides still show; the unsynced write
// cases list every prefix, none, torn and whole.
TEST(DiskModel, KeepsOnlyWhatTheRulesMakeDurable)
{
    // "NEd" is the first two bytes of "NEW!" over "old"; truncation then write gives "old", empty,
    // "n" (one of three bytes) and "new"; after the exchange Inbox is inode 3 and tmp inode 2, so
    // a lost unlink brings back tmp=old.
    const std::vector<ModelCase> cases = {
        {"nothing changed", afterRoot({}), {"Inbox=old"}},
        {"an unsynced write is lost, torn or kept",
         afterRoot({write(2, 0, "NEW!")}),
         {"Inbox=old", "Inbox=NEd", "Inbox=NEW!"}},
        {"a synced write is kept", afterRoot({write(2, 0, "NEW!"), syncFile(2)}), {"Inbox=NEW!"}},
        {"a truncation and a write, unsynced",
         afterRoot({truncate(2, 0), write(2, 0, "new")}),
         {"Inbox=old", "Inbox=", "Inbox=n", "Inbox=new"}},
        {"a write past the end leaves zeros before it",
         afterRoot({write(2, 5, "x"), syncFile(2)}),
         {std::string("Inbox=old\0\0x", 12)}},
        {"a new file's name needs its directory synced",
         afterRoot({create("tmp", 3), write(3, 0, "ab"), syncFile(3)}),
         {"Inbox=old", "Inbox=old tmp=ab"}},
        {"a file's sync does not keep its name",
         afterRoot({create("tmp", 3), syncFile(3), syncDirectory("")}),
         {"Inbox=old tmp="}},
        {"a synced directory keeps the name, not the unsynced data",
         afterRoot({create("tmp", 3), write(3, 0, "ab"), syncDirectory("")}),
         {"Inbox=old tmp=", "Inbox=old tmp=a", "Inbox=old tmp=ab"}},
        {"a rename is kept or lost whole",
         afterRoot({create("tmp", 3), write(3, 0, "new"), syncFile(3), syncDirectory(""), rename("tmp", "Inbox", 3)}),
         {"Inbox=old tmp=new", "Inbox=new"}},
        {"an exchange is kept or lost whole",
         afterRoot(
             {create("tmp", 3), write(3, 0, "new"), syncFile(3), syncDirectory(""), exchange("tmp", "Inbox", 3, 2)}),
         {"Inbox=old tmp=new", "Inbox=new tmp=old"}},
        {"an unsynced unlink may be undone",
         afterRoot({create("tmp", 3), syncDirectory(""), exchange("tmp", "Inbox", 3, 2), syncDirectory(""),
                    unlinkName("tmp")}),
         {"Inbox= tmp=old", "Inbox="}},
        {"a synced unlink is kept",
         afterRoot({create("tmp", 3), syncDirectory(""), exchange("tmp", "Inbox", 3, 2), syncDirectory(""),
                    unlinkName("tmp"), syncDirectory("")}),
         {"Inbox="}},
        {"each pending change on its own",
         afterRoot({create("a", 3), create("b", 4)}),
         {"Inbox=old", "Inbox=old a=", "Inbox=old b=", "Inbox=old a= b="}},
        {"a link is a name of the same file",
         afterRoot({linkName("old", 2), write(2, 0, "NEW"), syncFile(2)}),
         {"Inbox=NEW", "Inbox=NEW old=NEW"}},
        {"a rename between directories needs both synced",
         {existingDirectory("", 1), existingDirectory("a", 2), existingDirectory("b", 3), existingFile("a/f", 4, "x"),
          rename("a/f", "b/f", 4), syncDirectory("a")},
         {"a/ a/f=x b/", "a/ b/ b/f=x"}},
        {"a rename between directories is durable once both are synced",
         {existingDirectory("", 1), existingDirectory("a", 2), existingDirectory("b", 3), existingFile("a/f", 4, "x"),
          rename("a/f", "b/f", 4), syncDirectory("a"), syncDirectory("b")},
         {"a/ b/ b/f=x"}},
    };
    // A failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(crashStates(c.operations), c.states) << c.name;
}

TEST(DiskModel, TriesAsManyPrefixesAsAskedNoneAndAllAmongThem)
{
    std::vector<Operation> operations = kRoot;
    operations.push_back(truncate(2, 0));
    for (char letter = 'a'; letter <= 'h'; ++letter)
        operations.push_back(write(2, static_cast<std::uint64_t>(letter - 'a'), std::string(1, letter)));
    // Nine pending changes under a limit of 3 give stride 8, keeping 0, 8 and 9: the truncation
    // with a to g, and all; one-byte writes are never torn.
    EXPECT_EQ(crashStates(operations, 3), (std::set<std::string>{"Inbox=old", "Inbox=abcdefg", "Inbox=abcdefgh"}));
    // With every prefix tried the ten states are "old", empty and each of a up to abcdefgh.
    EXPECT_EQ(crashStates(operations).size(), 10u);
}

TEST(DiskModel, RefusesMoreSubsetsThanItCanTry)
{
    std::vector<Operation> operations = kRoot;
    // Inodes 3 to 19 make 17 pending creates, one past the limit.
    for (std::uint64_t inode = 3; inode < 20; ++inode)
        operations.push_back(create(std::string("f") + std::to_string(inode), inode));
    EXPECT_THROW(crashStates(operations), std::runtime_error);
}

TEST(Crc32, MatchesZlib)
{
    // The inversions cancel for no bytes, giving 0.
    EXPECT_EQ(power::crc32(""), 0u);
    // The nine digits' sum is compared with the value zlib gives for them.
    EXPECT_EQ(power::crc32("123456789"), 0xCBF43926u);
}
