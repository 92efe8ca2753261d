// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Scan.h"
#include "ErrorText.h"
#include "Fixtures.h"
#include "HeadlessControls.h"
#include "SystemReasons.h"
#include "TempDir.h"
#include "mailbox/base/Errors.h"

#include <gtest/gtest.h>

#include <memory>

using mailbox::Control;
using mailbox::kEndMarker;
using mailbox::Table;

namespace {

// Each test gets a fresh directory, controls and table; scanText rewrites Inbox and returns the
// listed items' texts, which each scan replaces while table entries persist across scans.
class Scan : public ::testing::Test {
protected:
    std::vector<std::string> scanText(const std::string& bytes)
    {
        mailbox::scan(dir.write("Inbox", bytes), controls, *table);
        std::vector<std::string> texts;
        for (const auto& item : controls.items)
            texts.push_back(item.text);
        return texts;
    }

    TempDir dir;
    HeadlessControls controls;
    std::unique_ptr<Table> table = std::make_unique<Table>();
};

using Texts = std::vector<std::string>;

} // namespace

// An item's text is data, a space, temat, a space, granica; the entry after the last message holds
// kEndMarker.
TEST_F(Scan, RecordsDateSubjectAndBoundaryOfEachMessage)
{
    EXPECT_EQ(scanText(kOneAttachment), Texts{"Date: Mon, 1 Jan 2007 10:00:00 +0100 Hi XYZ"});
    EXPECT_EQ((*table)[0].data, "Date: Mon, 1 Jan 2007 10:00:00 +0100");
    EXPECT_EQ((*table)[0].temat, "Hi");
    EXPECT_EQ((*table)[0].granica, "XYZ");
    EXPECT_EQ((*table)[1].data, kEndMarker);
    EXPECT_EQ(controls.ilosc, "1");
}

// One fixture runs every case, relying on each scan replacing the items of the one before.
TEST_F(Scan, LineRules)
{
    struct Case {
        const char* name;
        std::string mailbox;
        Texts items;
    };
    // Worked cases: Subject:Hello gives ello, the value starting one byte past the colon as if a
    // space followed; after the boundary marker the rest minus its last byte is kept, so XYZ"; x=1
    // keeps XYZ"; x=; and empty fields leave trailing spaces, as DATE: a with two spaces.
    const Case cases[] = {
        {"date: in any case opens a message", "DATE: a\ndate:\n", {"DATE: a  ", "date:  "}},
        {"not at the line's start, or too short", " Date: a\ndate\nDat\n", {}},
        {"subject with its space", "Date: a\nSubject: Re: it\n", {"Date: a Re: it "}},
        {"subject without the space loses a byte", "Date: a\nSubject:Hello\n", {"Date: a ello "}},
        {"empty subject stays open for a later one", "Date: a\nSubject: \nSubject: Two\n", {"Date: a Two "}},
        {"subject anywhere, in any case", "Date: a\nX-Was-SUBJECT: old\n", {"Date: a old "}},
        {"first subject wins", "Date: a\nSubject: one\nSubject: two\n", {"Date: a one "}},
        {"boundary ends with its quote", "Date: a\n boundary=\"XYZ\"\n", {"Date: a  XYZ"}},
        {"boundary with text after its quote", "Date: a\nBoundary=\"XYZ\"; x=1\n", {"Date: a  XYZ\"; x="}},
        {"boundary marker at the line's end", "Date: a\nboundary=\"\nboundary=\"B2\"\n", {"Date: a  B2"}},
        {"first boundary wins", "Date: a\nboundary=\"one\"\nboundary=\"two\"\n", {"Date: a  one"}},
        {"date line fills its own entry",
         "Date: x Subject: s boundary=\"b\"\n",
         {"Date: x Subject: s boundary=\"b\" s boundary=\"b\" b"}},
        {"headers before the first date are ignored", "Subject: lost\nDate: a\n", {"Date: a  "}},
        {"subject before its date goes to the previous message",
         "Date: 1\nSubject: second\nDate: 2\nSubject: third\n",
         {"Date: 1 second ", "Date: 2 third "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scanText(c.mailbox), c.items) << c.name;
}

// An empty file has no lines, so no repaint happens and bar and procent keep the values set
// before.
TEST_F(Scan, EmptyFileListsNothingAndKeepsProgress)
{
    controls.bar = 42;
    controls.procent = "42%";
    EXPECT_EQ(scanText(""), Texts{});
    EXPECT_EQ(controls.ilosc, "0");
    EXPECT_EQ((*table)[0].data, kEndMarker);
    EXPECT_EQ(controls.bar, 42);
    EXPECT_EQ(controls.procent, "42%");
    EXPECT_TRUE(controls.repaints.empty());
}

// Each progress step repaints ProgressBar1, then procent; the one line is the whole file, so it
// shows 100%.
TEST_F(Scan, OneLineFileShowsFullProgress)
{
    scanText("no message here");
    EXPECT_EQ(controls.bar, 100);
    EXPECT_EQ(controls.procent, "100%");
    ASSERT_EQ(controls.repaints.size(), 2u);
    EXPECT_EQ(controls.repaints[0].control, Control::ProgressBar1);
    EXPECT_EQ(controls.repaints[1].control, Control::procent);
    EXPECT_EQ(controls.repaints[1].caption, "100%");
}

// With 250 lines K = 2: the first repaint comes at line index 2, then every second line.
TEST_F(Scan, RepaintsEveryKLinesWithThatLinesProgress)
{
    std::string bytes;
    for (int i = 0; i < 250; ++i)
        bytes += "line\n";
    scanText(bytes);
    std::vector<std::string> shown;
    for (const auto& repaint : controls.repaints)
        if (repaint.control == Control::procent)
            shown.push_back(repaint.caption);
    std::vector<std::string> expected;
    // Repaints at line indexes 2, 4, up to 248 show (index+1)*100/250: n = 3 gives 1%, n = 249
    // gives 99%, 124 captions in all.
    for (int n = 3; n <= 250; n += 2)
        expected.push_back(std::to_string(n * 100 / 250) + "%");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(controls.repaints.size(), 2 * expected.size());
    // The final 100% reaches procent with no repaint of its own, as the count of exactly two
    // repaints per step shows.
    EXPECT_EQ(controls.procent, "100%");
}

// After five dates then three, entry 3 becomes the marker while entry 4 keeps Date: 4 from the
// first scan.
TEST_F(Scan, LaterShorterScanKeepsEntriesBeyondItsMarker)
{
    std::string five, three;
    for (int i = 0; i < 5; ++i)
        five += "Date: " + std::to_string(i) + "\n";
    for (int i = 0; i < 3; ++i)
        three += "Date: " + std::to_string(i) + "\n";
    scanText(five);
    EXPECT_EQ(scanText(three).size(), 3u);
    EXPECT_EQ((*table)[3].data, kEndMarker);
    EXPECT_EQ((*table)[4].data, "Date: 4");
    EXPECT_EQ(controls.ilosc, "3");
}

// A failed open empties the list but leaves the table and ilosc from the earlier scan.
TEST_F(Scan, MissingFileEmptiesListAndKeepsTable)
{
    scanText(kOneAttachment);
    controls.ilosc = "1";
    const auto missing = dir.path() / "gone";
    EXPECT_EQ(errorText([&] { mailbox::scan(missing, controls, *table); }),
              "Cannot open file \"" + missing.string() + "\". " + reasons::missingFile());
    EXPECT_TRUE(controls.items.empty());
    EXPECT_EQ((*table)[0].temat, "Hi");
    EXPECT_EQ((*table)[1].data, kEndMarker);
    EXPECT_EQ(controls.ilosc, "1");
}

// The explicit lengths keep the NUL bytes: 22 bytes in, and the 13-byte item, 9 bytes plus a space
// plus 2 plus a space, shows lines are taken by length, not cut at NUL.
TEST_F(Scan, BytesAfterNulAreScanned)
{
    EXPECT_EQ(scanText(std::string("Date: a\0b\nSubject: \0x\n", 22)), Texts{std::string("Date: a\0b \0x ", 13)});
}

TEST_F(Scan, StopsAtTheTenThousandFirstMessage)
{
    std::string bytes;
    for (int i = 0; i < 10002; ++i)
        bytes += "Date: " + std::to_string(i) + "\nSubject: s" + std::to_string(i) + "\n";
    EXPECT_EQ(errorText([&] { scanText(bytes); }),
              "The mailbox holds more than 10000 messages; only the first 10000 are listed");
    ASSERT_EQ(controls.items.size(), 10000u);
    EXPECT_EQ(controls.items.back().text, "Date: 9999 s9999 ");
    EXPECT_EQ((*table)[9999].temat, "s9999");
    EXPECT_EQ((*table)[10000].data, kEndMarker);
    EXPECT_EQ(controls.ilosc, "10000");
    // Progress stands at the line that would have opened entry 10000.
    EXPECT_EQ(controls.bar, static_cast<int>(20001LL * 100 / 20004));
}
