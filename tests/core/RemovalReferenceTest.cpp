// SPDX-License-Identifier: GPL-3.0-or-later
// The streamed removal against the rule restated line by line (the fuzz targets' reference), on
// the removal fuzz target's seeds and on small mailboxes drawn from a dictionary of lines.

#include "ErrorText.h"
#include "HeadlessControls.h"
#include "Reference.h"
#include "RemovalInput.h"
#include "TempDir.h"
#include "mailbox/base/Errors.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/lines/BlockSizes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

namespace {

class RemovalAgainstReference : public ::testing::Test {
protected:
    /// Scans the mailbox (unless asked not to, as before any List), checks the items that
    /// `marks` chooses, removes, and requires the file the reference gives.
    void holdAgainstReference(const std::string& bytes, const std::function<std::vector<bool>(std::size_t)>& marks,
                              bool scanned = true)
    {
        const auto file = dir.write("Inbox", bytes);
        table->fill({});
        HeadlessControls controls;
        mailbox::ScannedFile count;
        if (scanned) {
            try {
                count = mailbox::scan(file, controls, *table);
            } catch (const mailbox::Error&) {
                // Too many messages: the first 10,000 are listed and the removal works on them.
            }
        }
        const std::vector<bool> checked = marks(controls.items.size());
        for (std::size_t k = 0; k < checked.size(); ++k)
            controls.items[k].checked = checked[k];
        const std::vector<std::string_view> lines = referenceLines(bytes);
        const ReferenceRemoval expected = referenceRemoval(lines, *table, checked);

        const std::string error =
            errorText([&] { mailbox::removeAttachments(file, controls, *table, controls.marks(), count); });
        if (expected.indexError) {
            EXPECT_EQ(error, mailbox::listIndexOutOfBounds(*expected.indexError).what()) << ::testing::PrintToString(bytes);
            EXPECT_EQ(readBytes(file), bytes) << "a failed removal writes nothing";
        } else {
            EXPECT_EQ(error, "(no error)");
            EXPECT_EQ(readBytes(file), referenceOutput(lines, expected.dropped)) << ::testing::PrintToString(bytes);
        }
    }

    TempDir dir;
    std::unique_ptr<mailbox::Table> table = std::make_unique<mailbox::Table>();
};

std::string readSeed(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Lines that the scan and the removal react to, and near misses.
std::vector<std::string> dictionary()
{
    const std::string block(mailbox::kReadBlock, 'Q');
    return {
        "From - Mon Jan 01 00:00:00 2007",
        "From x",
        "from x",
        "Date: 1",
        "Date: 2",
        "date: 3",
        "Date: 1 ",
        "Date: But a very stupid one ##$$",
        "Subject: s",
        "Content-Type: multipart/mixed; boundary=\"B\"",
        "Content-Type: multipart/mixed; boundary=\"C\"",
        " boundary=\"B\"",
        "--B",
        "--B--",
        "--B ",
        "--B-",
        "--C",
        "--C--",
        "-",
        "",
        "",
        "",
        "Content-Type: application/pdf; name=\"a.pdf\"",
        "Content-Disposition: attachment; FILENAME=x",
        "NAME=",
        "Content-Type: text/plain",
        "AAAA",
        "BBBB",
        "body text",
        // Longer than a read block, so that they arrive in pieces.
        block,
        "Content-Type: a; " + block + "name=x",
        "From " + block,
        "Date: " + block,
        "Content-Type: b; boundary=\"" + block + "\"",
        "--" + block,
        "--" + block + "--",
    };
}

#ifdef _WIN32
constexpr int kMailboxes = 300; // each replacement takes Wine about ten times as long
#else
constexpr int kMailboxes = 3000;
#endif

} // namespace

TEST_F(RemovalAgainstReference, FuzzSeeds)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUILLMERE_REMOVAL_SEEDS)) {
        const std::string seed = readSeed(entry.path());
        const FuzzInput input(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size(), kRemovalControlBytes);
        SCOPED_TRACE(entry.path().filename().string());
        holdAgainstReference(removalMailbox(input), [&](std::size_t items) { return removalMarks(input, items); });
        ++seeds;
    }
    EXPECT_GE(seeds, 7);
}

TEST_F(RemovalAgainstReference, MailboxesFromADictionary)
{
    const std::vector<std::string> lines = dictionary();
    const char* const breaks[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r", "\n\r"};
    std::mt19937 random(22);
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < kMailboxes; ++round) {
        std::string bytes;
        const std::size_t count = below(30);
        // The long lines are rare, so that most mailboxes stay small.
        const std::size_t choices = below(20) == 0 ? lines.size() : lines.size() - 7;
        for (std::size_t i = 0; i < count; ++i)
            bytes += lines[below(choices)] + (i + 1 < count || below(2) ? breaks[below(std::size(breaks))] : "");
        const std::uint64_t pattern = random();
        const int kind = static_cast<int>(below(4));
        const auto marks = [&](std::size_t items) {
            std::vector<bool> checked(items);
            for (std::size_t k = 0; k < items; ++k)
                checked[k] = kind == 0 ? false : kind == 1 ? true : ((pattern >> (k % 64)) & 1) != 0;
            return checked;
        };
        SCOPED_TRACE("round " + std::to_string(round));
        holdAgainstReference(bytes, marks, below(10) != 0);
        if (HasFailure())
            return;
    }
}
