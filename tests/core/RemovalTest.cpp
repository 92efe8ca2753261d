// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Removal.h"
#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "InterruptingControls.h"
#include "TempDir.h"
#include "mailbox/base/Errors.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <memory>

using mailbox::Control;
using mailbox::Table;

namespace {

// Each test gets a fresh directory, list and table; the list and the table the scan fills are the
// same ones the removal reads.
class Removal : public ::testing::Test {
protected:
    /// Scans the mailbox, checks the given items, removes, and returns the file's new bytes.
    std::string scanCheckRemove(const std::string& bytes, const std::vector<std::size_t>& checked)
    {
        // The mailbox is written fresh, so each call starts from `bytes` alone.
        const auto file = dir.write("Inbox", bytes);
        // The scan fills `controls.items` and the table; the removal needs both and the returned
        // `ScannedFile`.
        const mailbox::ScannedFile scanned = mailbox::scan(file, controls, *table);
        // `at` throws on an index past the scanned items, so a wrong index in a test fails loudly
        // instead of writing out of range.
        for (const std::size_t index : checked)
            controls.items.at(index).checked = true;
        // The marks are taken after the checks are set, and only they decide what is dropped.
        mailbox::removeAttachments(file, controls, *table, controls.marks(), scanned);
        return readBytes(file);
    }

    TempDir dir;
    HeadlessControls controls;
    std::unique_ptr<Table> table = std::make_unique<Table>();
};

/// A message with one text part and one attachment part of the given header and body.
std::string message(const std::string& date, const std::string& attachmentHeader, const std::string& attachmentBody)
{
    // Layout: "From " line, date line, multipart header with boundary B, an empty line, a text
    // part, then an attachment part whose header and empty line are followed by the body and the
    // close delimiter. The body must end with "\n", and an empty body puts "--B--" right after the
    // empty line.
    return "From - x\n" + date + "\nContent-Type: multipart/mixed; boundary=\"B\"\n\n--B\n\ntext\n--B\n" +
           attachmentHeader + "\n\n" + attachmentBody + "--B--\n\n";
}

} // namespace

TEST_F(Removal, DropsOnlyTheAttachmentBodyOfACheckedMessage)
{
    // Only item 0 is checked; the kept text is the fixture's expected result.
    EXPECT_EQ(scanCheckRemove(kOneAttachment, {0}), kOneAttachmentRemoved);
}

TEST_F(Removal, UncheckedMessagesOnlyGetCrLfBreaks)
{
    // Bare CR, CR LF and LF all become CR LF even when nothing is checked, as "a\rb\r\nc\n\n"
    // turning into "a\r\nb\r\nc\r\n\r\n" shows.
    const std::string mixed = "a\rb\r\nc\n\n" + kOneAttachment;
    EXPECT_EQ(scanCheckRemove(mixed, {}), "a\r\nb\r\nc\r\n\r\n" + withCrLf(kOneAttachment));
}

TEST_F(Removal, EmptyFileStaysEmpty)
{
    EXPECT_EQ(scanCheckRemove("", {}), "");
    // The line count shown for an empty file is "0".
    EXPECT_EQ(controls.z, "0");
}

TEST_F(Removal, PartRules)
{
    struct Case {
        const char* name;
        std::string mailbox;
        std::string kept; ///< LF breaks; compared after making them CR LF
    };
    const Case cases[] = {
        {"filename= in any case marks an attachment",
         message("Date: 1", "Content-Disposition: attachment; FILENAME=\"x\"", "QUJD\n\n"),
         message("Date: 1", "Content-Disposition: attachment; FILENAME=\"x\"", "")},
        {"name= after the header's empty line is no attachment",
         message("Date: 1", "Content-Type: text/plain", "name=x\nbody\n"),
         message("Date: 1", "Content-Type: text/plain", "name=x\nbody\n")},
        {"a delimiter with a trailing space is an ordinary line",
         message("Date: 1", "Content-Type: a; name=x", "AAAA\n--B \nBBBB\n"),
         message("Date: 1", "Content-Type: a; name=x", "")},
        {"a message without boundary has no parts", "Date: 1\nContent-Type: application/pdf; name=x\n\nAAAA\n",
         "Date: 1\nContent-Type: application/pdf; name=x\n\nAAAA\n"},
        {"a part of a nested boundary goes with its enclosing part",
         message("Date: 1", "Content-Type: multipart/alternative; boundary=\"C\"; name=x", "--C\n\ninner\n--C--\n"),
         message("Date: 1", "Content-Type: multipart/alternative; boundary=\"C\"; name=x", "")},
    };
    // Each case holds one message, so checking item 0 checks it; the expected text is written with
    // LF breaks and converted before the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(scanCheckRemove(c.mailbox, {0}), withCrLf(c.kept)) << c.name;
}

TEST_F(Removal, OnlyCheckedMessagesLoseAttachments)
{
    const std::string one = message("Date: 1", "Content-Type: a; name=x", "ONE\n");
    const std::string two = message("Date: 2", "Content-Type: a; name=y", "TWO\n");
    const std::string twoRemoved = message("Date: 2", "Content-Type: a; name=y", "");
    // Item 1 is the second message, so only its attachment body "TWO\n" goes and the first is kept
    // whole.
    EXPECT_EQ(scanCheckRemove(one + two, {1}), withCrLf(one + twoRemoved));
}

TEST_F(Removal, SecondRunDropsNothingMore)
{
    const auto file = dir.write("Inbox", kOneAttachment);
    mailbox::scan(file, controls, *table);
    controls.items[0].checked = true;
    // Both runs use the one scan's list and an empty `ScannedFile`; after the first run the body
    // is gone, so the second writes the same bytes again.
    mailbox::removeAttachments(file, controls, *table, controls.marks(), {});
    mailbox::removeAttachments(file, controls, *table, controls.marks(), {});
    EXPECT_EQ(readBytes(file), kOneAttachmentRemoved);
}

// An attachment that no delimiter closes ends at the next message's mbox separator, so that
// separator and the headers before the next date line are kept.
TEST_F(Removal, UnclosedAttachmentEndsAtNextSeparator)
{
    const std::string unclosed =
        "From - 1\nDate: 1\nContent-Type: multipart/mixed; boundary=\"B\"\n\n"
        "--B\nContent-Type: a; name=x\n\nAAAA\n\n";
    const std::string next = "From - 2\nReturn-Path: <a@b>\nDate: 2\nSubject: next\n\nbody\n";
    const std::string kept =
        "From - 1\nDate: 1\nContent-Type: multipart/mixed; boundary=\"B\"\n\n"
        "--B\nContent-Type: a; name=x\n\n";
    // Both messages are checked. The "From - 2" line after the empty line ends the unclosed body,
    // so "AAAA" and the empty line go while the second message stays whole.
    EXPECT_EQ(scanCheckRemove(unclosed + next, {0, 1}), withCrLf(kept + next));
}

TEST_F(Removal, BytesAfterNulAreKept)
{
    // The length is given because the literal holds a NUL; built from the pointer alone, the
    // string would stop before "tail".
    const std::string withNul("Date: 1\n\0tail\n", 14);
    EXPECT_EQ(scanCheckRemove(withNul, {0}), withCrLf(withNul));
}

TEST_F(Removal, ShowsLineCountAndProgress)
{
    scanCheckRemove(kOneAttachment, {0});
    // The fixture has 21 lines, shown both as the count and in the final progress text.
    EXPECT_EQ(controls.z, "21");
    EXPECT_EQ(controls.procent, "21 (100%)");
    EXPECT_EQ(controls.bar, 100);
    // 21 lines: K = 0, so every line repaints the bar, procent and z, in that order.
    std::vector<HeadlessControls::Repaint> removal(controls.repaints.end() - 63, controls.repaints.end());
    EXPECT_EQ(removal[0].control, Control::ProgressBar1);
    EXPECT_EQ(removal[1].control, Control::procent);
    // Percentages are truncated: 1 of 21 lines is 4.76%, shown as 4%.
    EXPECT_EQ(removal[1].caption, "1 (4%)");
    EXPECT_EQ(removal[2].control, Control::z);
    EXPECT_EQ(removal[2].caption, "21");
    // Entry 61 is the progress text of the 21st line, 20 × 3 + 1.
    EXPECT_EQ(removal[61].caption, "21 (100%)");
}

TEST_F(Removal, BeforeAnyScanTheFirstEmptyLineStopsIt)
{
    const auto file = dir.write("Inbox", kOneAttachment);
    // With an empty list and table, the first empty line sends the pass to entry 0, which has no
    // item, and the removal fails there.
    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(file, controls, *table, controls.marks(), {}); }),
              "List index out of bounds (0)");
    EXPECT_EQ(readBytes(file), kOneAttachment);
    EXPECT_EQ(controls.procent, "6 (28%)");
}

TEST_F(Removal, BeforeAnyScanAMailboxWithoutEmptyLinesIsWrittenWhole)
{
    const auto file = dir.write("Inbox", "Date: 1\nname=x\n");
    mailbox::removeAttachments(file, controls, *table, controls.marks(), {});
    // With no empty line the pass never looks up an entry, so the whole file is written with CR LF
    // breaks.
    EXPECT_EQ(readBytes(file), "Date: 1\r\nname=x\r\n");
}

// The mailbox changed after the scan: a line equal to the end marker moves the pass to an
// entry that has no item.
TEST_F(Removal, LineEqualToTheEndMarkerStopsIt)
{
    const auto file = dir.write("Inbox", "Date: 1\n\nbody\n");
    mailbox::scan(file, controls, *table);
    const std::string changed = "Date: 1\n\nDate: But a very stupid one ##$$\n";
    dir.write("Inbox", changed);
    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(file, controls, *table, controls.marks(), {}); }),
              "List index out of bounds (1)");
    // The scan saw one message; the changed file sends the pass to entry 1, which has none, so it
    // fails and writes nothing.
    EXPECT_EQ(readBytes(file), changed);
}

TEST_F(Removal, ScanOfAMissingFileLeavesStaleTableThatStopsIt)
{
    const auto file = dir.write("Inbox", kOneAttachment);
    mailbox::scan(file, controls, *table);
    // The failed scan of a missing file throws, and the removal that follows stops at entry 0
    // without changing the mailbox.
    EXPECT_THROW(mailbox::scan(dir.path() / "gone", controls, *table), mailbox::Error);
    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(file, controls, *table, controls.marks(), {}); }),
              "List index out of bounds (0)");
    EXPECT_EQ(readBytes(file), kOneAttachment);
}

// The marks are the copy taken as the command starts: the list changing under the pass (every
// item ticked, or all removed, at its first repaint) changes nothing of what it does.
TEST_F(Removal, DecidesFromTheMarksItStartedWith)
{
    const std::string one = message("Date: 1", "Content-Type: a; name=x", "AAAA\n");
    const std::string two = message("Date: 2", "Content-Type: b; name=y", "BBBB\n");
    const std::string twoRemoved = message("Date: 2", "Content-Type: b; name=y", "");
    struct Change {
        const char* name;
        void (*change)(HeadlessControls&);
    };
    const Change changes[] = {
        {"every item ticked",
         [](HeadlessControls& list) {
             for (auto& item : list.items)
                 item.checked = true;
         }},
        {"the items removed", [](HeadlessControls& list) { list.items.clear(); }},
    };
    for (const Change& change : changes) {
        const auto file = dir.write("Inbox", one + two);
        const mailbox::ScannedFile scanned = mailbox::scan(file, controls, *table);
        controls.items.at(1).checked = true;
        // The marks are taken here, before the pass starts, with only item 1 checked.
        const mailbox::Marks marks = controls.marks();
        InterruptingControls changing;
        // The interrupting list starts as a copy of the scanned items, so its first repaint can
        // tick or clear them during the pass.
        changing.items = controls.items;
        changing.interruption = [&] { change.change(changing); };
        mailbox::removeAttachments(file, changing, *table, marks, scanned);
        // Either change gives the same result: only the second message's attachment body is
        // dropped.
        EXPECT_EQ(readBytes(file), withCrLf(one + twoRemoved)) << change.name;
    }
}

TEST(Marks, CopyTheListsCountAndMarks)
{
    HeadlessControls controls;
    for (const bool checked : {false, true, true, false})
        controls.items.push_back({"Date: x", checked});
    // The marks keep their own copy of the count and of each item's checked flag.
    const mailbox::Marks marks = controls.marks();
    EXPECT_EQ(marks.items, 4);
    EXPECT_EQ(marks.checked, (std::vector<bool>{false, true, true, false}));
    controls.items[0].checked = true;
    // Ticking the list later does not reach the copy.
    EXPECT_FALSE(marks.isChecked(0));
    EXPECT_TRUE(marks.isChecked(2));
    // An index past the end or below zero reads as unchecked instead of failing.
    EXPECT_FALSE(marks.isChecked(4));
    EXPECT_FALSE(marks.isChecked(-1));
}
