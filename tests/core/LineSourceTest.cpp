// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/lines/LineSource.h"
#include "ErrorText.h"
#include "SystemReasons.h"
#include "TempDir.h"
#include "mailbox/base/Errors.h"
#include "mailbox/lines/BlockSizes.h"
#include "mailbox/lines/LineBreaks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

/// The next line, its pieces joined; false after the last.
bool nextLine(mailbox::LineSource& source, std::string& line)
{
    mailbox::LinePiece piece;
    if (!source.next(piece))
        return false;
    EXPECT_TRUE(piece.first);
    line.assign(piece.bytes);
    while (!piece.last) {
        EXPECT_TRUE(source.next(piece));
        EXPECT_FALSE(piece.first);
        line.append(piece.bytes);
    }
    return true;
}

std::vector<std::string> readLines(const std::filesystem::path& file, std::int64_t* count = nullptr)
{
    mailbox::InputFile input(mailbox::locateMailbox(file));
    mailbox::LineSource source(input);
    if (count)
        *count = source.count();
    std::vector<std::string> lines;
    std::string line;
    while (nextLine(source, line))
        lines.push_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

/// Texts joined by breaks, and the lines the rule makes of them.
struct MixedBreaks {
    std::string bytes;
    Lines lines;
};

/// Joins the texts by LF, CR LF, CR and LF CR in turn, or by LF alone. The texts must not be
/// empty, so that the CR of an LF CR before one stays a break of its own.
MixedBreaks withMixedBreaks(const Lines& texts, bool lfOnly = false)
{
    const char* const breaks[] = {"\n", "\r\n", "\r", "\n\r"};
    MixedBreaks mixed;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t kind = lfOnly ? 0 : i % 4;
        mixed.bytes += texts[i];
        mixed.bytes += breaks[kind];
        mixed.lines.push_back(texts[i]);
        if (kind == 3)
            mixed.lines.emplace_back();
    }
    return mixed;
}

} // namespace

TEST(LineSource, SplitsAtEveryBreakKind)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"only CR LF", "\r\n", {""}},
        {"break at the end adds no line", "a\nb\n", {"a", "b"}},
        {"text after the last break", "a\nb", {"a", "b"}},
        {"two breaks give an empty line", "a\n\nb", {"a", "", "b"}},
        {"CR LF is one break", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR is a break", "a\rb\r", {"a", "b"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"lone LF", "\n", {""}},
        {"lone CR", "\r", {""}},
        {"NUL is an ordinary byte", std::string("a\0b\nc\0", 6), {std::string("a\0b", 3), std::string("c\0", 2)}},
        {"high bytes untouched", "\xE9t\xE9\n\xFF", {"\xE9t\xE9", "\xFF"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::int64_t count = -1;
        EXPECT_EQ(readLines(dir.write("box", c.bytes), &count), c.lines) << c.name;
        EXPECT_EQ(count, static_cast<std::int64_t>(c.lines.size())) << c.name;
    }
}

// The file is read in blocks of 1 MiB: a CR LF, or a line, across a block's edge stays whole.
TEST(LineSource, LinesAcrossBlockEdgesStayWhole)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    TempDir dir;
    for (const std::size_t edge : {kBlock - 1, kBlock, kBlock + 1}) {
        std::string bytes(edge - 1, 'x');
        bytes += "\r\nnext\r\n";
        EXPECT_EQ(readLines(dir.write("box", bytes)), (Lines{std::string(edge - 1, 'x'), "next"})) << edge;
    }
    const std::string longLine(5 * kBlock + 17, 'y');
    std::int64_t count = 0;
    EXPECT_EQ(readLines(dir.write("box", "a\r" + longLine + "\rb"), &count), (Lines{"a", longLine, "b"}));
    EXPECT_EQ(count, 3);
}

TEST(LineSource, CountMatchesLinesForManyShortLines)
{
    // Enough lines of varied breaks to cross several blocks and the vectorised paths.
    Lines texts;
    for (int i = 0; i < 300000; ++i)
        texts.push_back(std::to_string(i * 7919LL % 100003));
    TempDir dir;
    for (const bool lfOnly : {false, true}) {
        const MixedBreaks mixed = withMixedBreaks(texts, lfOnly);
        std::int64_t count = 0;
        EXPECT_EQ(readLines(dir.write("box", mixed.bytes), &count), mixed.lines) << lfOnly;
        EXPECT_EQ(count, static_cast<std::int64_t>(mixed.lines.size())) << lfOnly;
    }
}

using Where = mailbox::LineMarks::Where;
constexpr mailbox::LineMarks kHolding{':', '=', Where::Anywhere};
constexpr mailbox::LineMarks kBeginning{'-', 'D', Where::FirstByteOrEmpty};

/// "+N": N lines passed.
std::string passed(std::int64_t lines)
{
    return '+' + std::to_string(lines);
}

/// Alternates passing over up to `most` unmarked lines with reading one line; each entry is
/// "+N" for N lines passed (when N > 0) or the line read.
Lines skipAndRead(const std::filesystem::path& file, const mailbox::LineMarks& marks, std::int64_t most)
{
    mailbox::InputFile input(mailbox::locateMailbox(file));
    mailbox::LineSource source(input);
    Lines steps;
    std::string line;
    for (;;) {
        if (const std::int64_t skipped = source.skipUnmarked(marks, most); skipped > 0)
            steps.push_back(passed(skipped));
        if (!nextLine(source, line))
            return steps;
        steps.push_back(line);
    }
}

/// The plain rule: whether the line ends a run of passed lines.
bool marked(std::string_view line, const mailbox::LineMarks& marks)
{
    if (marks.where == Where::Anywhere)
        return line.find(marks.a) != std::string_view::npos || line.find(marks.b) != std::string_view::npos;
    return line.empty() || line.front() == marks.a || line.front() == marks.b;
}

TEST(LineSource, PassesOverUnmarkedLines)
{
    struct Case {
        const char* name;
        std::string bytes;
        mailbox::LineMarks marks;
        std::int64_t most;
        Lines steps;
    };
    const std::string block(63, 'x'); // with its break, one vector block
    const Case cases[] = {
        {"stops before a marked line", "a\nb\nc:\nd\n", kHolding, 10, {"+2", "c:", "+1"}},
        {"either byte marks", "a\nb=\nc\n:d\n", kHolding, 10, {"+1", "b=", "+1", ":d"}},
        {"stops at the limit", "a\nb\nc\nd\ne\nf", kHolding, 2, {"+2", "c", "+2", "f"}},
        {"no limit, no pass", "a\nb\n", kHolding, 0, {"a", "b"}},
        {"the last line without a break", "a\nb", kHolding, 10, {"+2"}},
        {"a marked last line without a break", "a\nb:", kHolding, 10, {"+1", "b:"}},
        {"CR LF, lone CR and LF CR", "a\r\nb\rc\n\rd:\r\n", kHolding, 10, {"+4", "d:"}},
        {"empty lines pass where markers count anywhere", "\n\n\r\n:\n", kHolding, 10, {"+3", ":"}},
        {"a marker late in a long line",
         std::string(100, 'x') + "\n" + std::string(70, 'y') + "=\n",
         kHolding,
         10,
         {"+1", std::string(70, 'y') + "="}},
        {"a limit inside a block of short lines", std::string(60, '\n') + "x", kHolding, 37, {"+37", "", "+23"}},
        {"a CR LF across the reader's blocks",
         std::string((std::size_t{1} << 20) - 1, 'x') + "\r\ny\n:",
         kHolding,
         10,
         {"+2", ":"}},
        {"a line longer than the block stops the pass",
         "a\n" + std::string((std::size_t{3} << 20) + 5, 'x') + "\nb\n:",
         kHolding,
         10,
         {"+1", std::string((std::size_t{3} << 20) + 5, 'x'), "+1", ":"}},
        {"empty file", "", kHolding, 10, {}},
        {"a line beginning with a marker byte", "ab\n-x\nDy\n", kBeginning, 10, {"+1", "-x", "Dy"}},
        {"marker bytes later in a line do not count", "a-\nbD\nc\n", kBeginning, 10, {"+3"}},
        {"the first line is marked too", "-\na\n", kBeginning, 10, {"-", "+1"}},
        {"an empty line is marked", "a\n\nb\n", kBeginning, 10, {"+1", "", "+1"}},
        {"an empty line between CR LF breaks", "a\r\n\r\nb\r\n", kBeginning, 10, {"+1", "", "+1"}},
        {"an LF after CR begins no line", "a\r\nb\n", kBeginning, 10, {"+2"}},
        {"a line after a lone CR", "a\r-\r", kBeginning, 10, {"+1", "-"}},
        {"a marked line at a block's start", block + "\n-y\n", kBeginning, 10, {"+1", "-y"}},
        {"a marked line one byte into a block", block + "x\n-y\n", kBeginning, 10, {"+1", "-y"}},
        {"a CR LF across a block's edge", block + "\r\n-y\n", kBeginning, 10, {"+1", "-y"}},
        {"an empty line at a block's start", block + "\n\nb\n", kBeginning, 10, {"+1", "", "+1"}},
    };
    TempDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(skipAndRead(dir.write("box", c.bytes), c.marks, c.most), c.steps) << c.name;
}

// A CR as the last byte of a read waits for the next byte, in the count, the lines and the pass
// over unmarked lines. The first read fills the block and the alignment's room before it.
TEST(LineSource, ACrAtTheEdgeOfARead)
{
    struct Case {
        const char* name;
        std::string after; ///< what follows the CR
        Lines lines;       ///< after the long first line
    };
    const Case cases[] = {
        {"CR LF across the edge", "\nnext", {"next"}},
        {"a lone CR", "y", {"y"}},
        {"CR, then CR LF", "\r\ny", {"", "y"}},
        {"CR LF CR LF", "\n\r\n", {""}},
        {"the file's last byte", "", {}},
    };
    TempDir dir;
    for (const std::size_t edge : {mailbox::kReadBlock, mailbox::kReadBlock + mailbox::kReadAlignment}) {
        for (const Case& c : cases) {
            const std::string first(edge - 1, 'x');
            Lines lines{first};
            lines.insert(lines.end(), c.lines.begin(), c.lines.end());
            const auto file = dir.write("box", first + "\r" + c.after);
            std::int64_t count = 0;
            EXPECT_EQ(readLines(file, &count), lines) << c.name << " at " << edge;
            EXPECT_EQ(count, static_cast<std::int64_t>(lines.size())) << c.name << " at " << edge;

            // The same edge after short lines, which the pass goes over in bulk.
            std::string shortLines;
            while (shortLines.size() + 2 < edge)
                shortLines += "a\n";
            shortLines.resize(edge - 1, 'a');
            const std::int64_t before = static_cast<std::int64_t>(edge / 2);
            const bool broken = !c.after.empty() && (c.after.back() == '\n' || c.after.back() == '\r');
            const auto passed = dir.write("passed", shortLines + "\r" + c.after + (broken ? ":" : "\n:"));
            Lines steps{"+" + std::to_string(before + static_cast<std::int64_t>(c.lines.size())), ":"};
            EXPECT_EQ(skipAndRead(passed, kHolding, std::int64_t{1} << 40), steps) << c.name << " at " << edge;
        }
    }
}

// The plain rule beside the fast one, over many lines of varied breaks across several blocks.
TEST(LineSource, PassingMatchesTheRuleAcrossBlocks)
{
    Lines texts;
    for (int i = 0; i < 200000; ++i) {
        std::string text(static_cast<std::size_t>(i * 7919 % 97 + 1), 'a' + static_cast<char>(i % 26));
        if (i % 13 == 0)
            text.insert(text.size() / 2, 1, i % 2 ? ':' : '=');
        if (i % 17 == 0)
            text.front() = i % 2 ? '-' : 'D';
        texts.push_back(text);
    }
    TempDir dir;
    for (const bool lfOnly : {false, true}) {
        const MixedBreaks mixed = withMixedBreaks(texts, lfOnly);
        const Lines& lines = mixed.lines;
        const auto file = dir.write("box", mixed.bytes);
        for (const mailbox::LineMarks& marks : {kHolding, kBeginning}) {
            for (const std::int64_t most : {std::int64_t{1}, std::int64_t{5}, std::int64_t{1} << 40}) {
                Lines expected;
                for (std::size_t i = 0; i < lines.size();) {
                    std::int64_t run = 0;
                    for (; run < most && i < lines.size() && !marked(lines[i], marks); ++i)
                        ++run;
                    if (run > 0)
                        expected.push_back(passed(run));
                    if (i < lines.size())
                        expected.push_back(lines[i++]);
                }
                EXPECT_EQ(skipAndRead(file, marks, most), expected) << marks.a << " " << most << " " << lfOnly;
            }
        }
    }
}

TEST(LineSource, MissingFileFailsWithOpenError)
{
    TempDir dir;
    const auto missing = dir.path() / "missing";
    EXPECT_EQ(errorText([&] { mailbox::InputFile input(mailbox::locateMailbox(missing)); }),
              "Cannot open file \"" + missing.string() + "\". " + reasons::missingFile());
}

TEST(LineSource, DirectoryFailsWithOpenError)
{
    TempDir dir;
    EXPECT_EQ(errorText([&] { mailbox::InputFile input(mailbox::locateMailbox(dir.path())); }),
              "Cannot open file \"" + dir.path().string() + "\". " + reasons::directory());
}

// The mailbox is worked out once as a command starts; where its name leads to another file by the
// time it is opened, or to a file where it led nowhere, the command reads nothing and says so.
TEST(InputFile, RefusesAFileOtherThanTheOneLocated)
{
    struct Case {
        const char* name;
        bool locatedFirst;                    ///< the name leads to a file as it is located
        void (*between)(const TempDir& dir); ///< what happens between locating and opening
        bool refused;
    };
    const Case cases[] = {
        {"the same file, written meanwhile", true, [](const TempDir& dir) { dir.write("Inbox", "changed\n"); }, false},
        {"another file renamed over it", true,
         [](const TempDir& dir) { std::filesystem::rename(dir.write("Other", "other\n"), dir.path() / "Inbox"); },
         true},
        {"a file made where the name led nowhere", false, [](const TempDir& dir) { dir.write("Inbox", "new\n"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const auto file = dir.path() / "Inbox";
        if (c.locatedFirst)
            dir.write("Inbox", "one\n");
        const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
        c.between(dir);
        EXPECT_EQ(errorText([&] { mailbox::InputFile input(mailbox); }),
                  c.refused ? "Cannot open file \"" + file.string() +
                                  "\". The mailbox was changed by another program while it was processed"
                            : "(no error)");
    }
}

// The count List hands on is reused only for the file it counted, and only where that file had
// settled; a change that keeps the size, even within the clock tick of the count, is counted anew.
TEST(LineSource, ReusesAHandedCountOnlyForTheUnchangedFile)
{
    struct Case {
        const char* name;
        bool settledFirst; ///< the first count comes a while after the file was written
    };
    const Case cases[] = {
        {"changed right after a count in the tick of its writing", false},
        {"changed after the count of a settled file", true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto file = dir.write("box", "one\ntwo\n");
        const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
        const auto countWith = [&](const mailbox::ScannedFile& scanned) {
            mailbox::InputFile input(mailbox);
            return mailbox::LineSource(input, scanned).count();
        };
        if (c.settledFirst)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const mailbox::ScannedFile scanned = [&] {
            mailbox::InputFile input(mailbox);
            return mailbox::LineSource(input).scanned();
        }();
#ifdef _WIN32
        // A Windows identity has no change time that would show a change within the tick.
        EXPECT_EQ(scanned.lines, -1) << c.name;
#else
        if (c.settledFirst) {
            EXPECT_EQ(scanned.lines, 2) << c.name;
        }
#endif
        // A count handed on for this identity is taken as it is, without reading the file.
        EXPECT_EQ(countWith(mailbox::ScannedFile{scanned.identity, 5}), 5) << c.name;
        dir.write("box", "\n\n\n\n\n\n\n\n");
        EXPECT_EQ(countWith(mailbox::ScannedFile{scanned.identity, 5}), 8) << c.name;
    }
}
