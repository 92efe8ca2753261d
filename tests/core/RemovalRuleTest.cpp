// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/RemovalRule.h"
#include "mailbox/commands/LineFacts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using mailbox::Equals;
using mailbox::LineFacts;
using mailbox::Part;
using mailbox::RemovalState;

namespace mailbox {

// Google Test finds this overload by argument-dependent lookup and uses it in failure messages.
// The names are indexed by the integer value of `state.part`, in the order `allStates` lists the
// parts, so a new `Part` needs a name at its position here.
void PrintTo(const RemovalState& state, std::ostream* out)
{
    static const char* const parts[] = {"none", "header", "attachmentHeader", "body", "attachmentBody"};
    *out << (state.checked ? "checked " : "unchecked ") << parts[static_cast<int>(state.part)]
         << (state.afterEmptyLine ? " after an empty line" : "");
}

// Same for `LineFacts`: `texts` is indexed by the `Equals` value in the order `allFacts` lists
// them, and each set flag is appended so that a failing row shows every fact at once.
void PrintTo(const LineFacts& line, std::ostream* out)
{
    static const char* const texts[] = {"nothing", "the next date line", "the open delimiter", "the close delimiter"};
    *out << "equals " << texts[static_cast<int>(line.equals)] << (line.checkedMessage ? ", checked message" : "")
         << (line.namesFile ? ", names a file" : "") << (line.empty ? ", empty" : "")
         << (line.fromLine ? ", begins with From" : "");
}

} // namespace mailbox

namespace {

// Names for `RemovalStep::kept`, so that a row reads as "kept" or "dropped" rather than as a bare
// bool.
constexpr bool kKept = true;
constexpr bool kDropped = false;

// Aggregate order is checked, part, afterEmptyLine, the same order `allStates` uses, so these two
// helpers only fix the first member.
RemovalState checkedIn(Part part, bool afterEmptyLine = false)
{
    return {true, part, afterEmptyLine};
}
RemovalState uncheckedIn(Part part, bool afterEmptyLine = false)
{
    return {false, part, afterEmptyLine};
}

// Facts with at most one flag set; designated initializers leave every other member at its
// default.
constexpr LineFacts kPlain{};
constexpr LineFacts kEmpty{.empty = true};
constexpr LineFacts kNamingFile{.namesFile = true};
constexpr LineFacts kFromLine{.fromLine = true};

// A line equal to one of the marker texts, optionally in a checked message; all other facts stay
// at their defaults.
constexpr LineFacts equalTo(Equals text, bool checkedMessage = false)
{
    return {.equals = text, .checkedMessage = checkedMessage};
}

/// Every state, reachable or not.
std::vector<RemovalState> allStates()
{
    // Two checked values times five parts times two afterEmptyLine values gives 20 states,
    // including those no pass can reach, so the exhaustive tests below cover them too.
    std::vector<RemovalState> states;
    for (const bool checked : {false, true})
        for (const Part part : {Part::none, Part::header, Part::attachmentHeader, Part::body, Part::attachmentBody})
            for (const bool afterEmptyLine : {false, true})
                states.push_back({checked, part, afterEmptyLine});
    return states;
}

/// Every combination of facts.
std::vector<LineFacts> allFacts()
{
    // Four `Equals` values times 16 bit patterns gives 64 facts; the four bools after `equals`
    // each take one bit, so for example bits = 5 sets the first and third of them.
    std::vector<LineFacts> all;
    for (const Equals equals : {Equals::nothing, Equals::nextDate, Equals::openDelimiter, Equals::closeDelimiter})
        for (int bits = 0; bits < 16; ++bits)
            all.push_back({equals, (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
    return all;
}

} // namespace

// Hand-picked transitions, each with the state before, the line's facts, the state after and
// whether the line is written. Note the contrasts: an empty line ending an attachment header is
// kept, while one inside a checked attachment body is dropped.
TEST(RemovalRule, Transitions)
{
    // One transition: `name` labels failures, `kept` is the expected write decision.
    struct Row {
        const char* name;
        RemovalState before;
        LineFacts line;
        RemovalState after;
        bool kept;
    };
    const Row rows[] = {
        {"the date line opens an unchecked message", checkedIn(Part::attachmentBody), equalTo(Equals::nextDate),
         uncheckedIn(Part::none), kKept},
        {"the date line opens a checked message", uncheckedIn(Part::body), equalTo(Equals::nextDate, true),
         checkedIn(Part::none), kKept},
        {"an empty date line (before any scan) opens a message and its body",
         uncheckedIn(Part::none), LineFacts{.equals = Equals::nextDate, .checkedMessage = true, .empty = true},
         checkedIn(Part::body, true), kKept},
        {"the open delimiter starts a part header", checkedIn(Part::none), equalTo(Equals::openDelimiter),
         checkedIn(Part::header), kKept},
        {"the open delimiter ends an attachment body", checkedIn(Part::attachmentBody),
         equalTo(Equals::openDelimiter), checkedIn(Part::header), kKept},
        {"the open delimiter wins over a name= in it", checkedIn(Part::header),
         LineFacts{.equals = Equals::openDelimiter, .namesFile = true},
         checkedIn(Part::header), kKept},
        {"the close delimiter ends an attachment body", checkedIn(Part::attachmentBody),
         equalTo(Equals::closeDelimiter), checkedIn(Part::none), kKept},
        {"the close delimiter ends a part header", checkedIn(Part::header), equalTo(Equals::closeDelimiter),
         checkedIn(Part::none), kKept},
        {"name= in a part header makes it an attachment's", checkedIn(Part::header), kNamingFile,
         checkedIn(Part::attachmentHeader), kKept},
        {"name= again in an attachment's header", checkedIn(Part::attachmentHeader), kNamingFile,
         checkedIn(Part::attachmentHeader), kKept},
        {"name= in a body is body text", checkedIn(Part::body), kNamingFile, checkedIn(Part::body), kKept},
        {"name= in the message's own header", checkedIn(Part::none), kNamingFile, checkedIn(Part::none), kKept},
        {"an empty line ends the message's header", checkedIn(Part::none), kEmpty, checkedIn(Part::body, true),
         kKept},
        {"an empty line ends a part header", checkedIn(Part::header), kEmpty, checkedIn(Part::body, true), kKept},
        {"the empty line ending an attachment's header is kept", checkedIn(Part::attachmentHeader), kEmpty,
         checkedIn(Part::attachmentBody, true), kKept},
        {"an empty line in a checked attachment body is dropped", checkedIn(Part::attachmentBody), kEmpty,
         checkedIn(Part::attachmentBody, true), kDropped},
        {"a line of a checked attachment body is dropped", checkedIn(Part::attachmentBody, true), kPlain,
         checkedIn(Part::attachmentBody), kDropped},
        {"a line of an unchecked attachment body is kept", uncheckedIn(Part::attachmentBody), kPlain,
         uncheckedIn(Part::attachmentBody), kKept},
        {"a line of a header is kept", checkedIn(Part::attachmentHeader), kPlain,
         checkedIn(Part::attachmentHeader), kKept},
        {"\"From \" after an empty line ends an unclosed attachment", checkedIn(Part::attachmentBody, true),
         kFromLine, checkedIn(Part::none), kKept},
        {"\"From \" after an empty line ends a text body", checkedIn(Part::body, true), kFromLine,
         checkedIn(Part::none), kKept},
        {"\"From \" after a non-empty line is body text", checkedIn(Part::attachmentBody), kFromLine,
         checkedIn(Part::attachmentBody), kDropped},
    };
    // Both halves of the step are checked separately, so a failure shows whether the next state or
    // the write decision went wrong.
    for (const Row& row : rows) {
        const mailbox::RemovalStep step = mailbox::removalStep(row.before, row.line);
        EXPECT_EQ(step.next, row.after) << row.name;
        EXPECT_EQ(step.kept, row.kept) << row.name;
    }
}

// A line is written or dropped piece by piece as it passes, before its end tells what it
// equals: that early choice must never write what the full facts drop, and may drop only what
// the pass can still write as the text the line turned out to equal.
TEST(RemovalRule, KeptFromTheStartHoldsForEveryEnd)
{
    // All 20 states against all 64 facts, 1280 pairs, so no combination is left to chance.
    for (const RemovalState& state : allStates())
        for (const LineFacts& line : allFacts()) {
            // The early choice sees only the state and whether the first piece begins with "From
            // ", never the rest of the facts.
            const bool early = mailbox::keptFromTheStart(state, line.fromLine);
            const bool kept = mailbox::removalStep(state, line).kept;
            const std::string where = ::testing::PrintToString(state) + "; " + ::testing::PrintToString(line);
            // An early keep must agree with the full rule, because bytes already written cannot be
            // taken back.
            if (early) {
                EXPECT_TRUE(kept) << where;
            } else if (kept) {
                // After an early drop the line may still turn out kept only if it equals a marker
                // text, which the pass can write again from the known text; a kept line equal to
                // nothing would lose bytes.
                EXPECT_NE(line.equals, Equals::nothing) << where;
            }
        }
}

// The pass skips lines in bulk in these states, up to an empty line or one that begins like a
// marker text: the lines it skips must change nothing and be dropped.
TEST(RemovalRule, PlainLinesPassedOverChangeNothing)
{
    // Counts the states in which the pass skips in bulk; by the Transitions rows only a checked
    // attachment body without a preceding empty line can qualify.
    int bulkStates = 0;
    for (const RemovalState& state : allStates()) {
        if (!mailbox::dropsPlainLines(state))
            continue;
        ++bulkStates;
        for (const LineFacts& line : allFacts()) {
            // Empty lines and lines equal to a marker text are where the bulk skip stops, so they
            // are not part of the claim.
            if (line.equals != Equals::nothing || line.empty)
                continue;
            // The whole step is compared: the state must come back unchanged and the line must be
            // dropped, whatever its other facts are.
            EXPECT_EQ(mailbox::removalStep(state, line), (mailbox::RemovalStep{state, kDropped}))
                << ::testing::PrintToString(state) << "; " << ::testing::PrintToString(line);
        }
    }
    // Exactly one state: if a rule change lets a second state skip in bulk, this fails so that
    // state gets checked on purpose.
    EXPECT_EQ(bulkStates, 1);
}

namespace {

/// The line cut into pieces of `size` bytes, as the reader hands out a line longer than a block.
mailbox::LineFacts gatheredInPieces(std::string_view line, std::size_t size, const mailbox::MarkerTexts& texts,
                                    bool inPartHeader)
{
    // The gatherer learns the marker texts and whether the line lies in a part header, which the
    // table below shows is needed for name= to count.
    mailbox::LineFactsGatherer gatherer(texts, inPartHeader);
    std::size_t at = 0;
    // A do-while, so an empty line still yields one piece; for "" with size 5 the only piece is
    // empty and is both first and last.
    do {
        const std::size_t length = std::min(size, line.size() - at);
        // Each piece carries its text, whether it starts the line (`at == 0`) and whether it ends
        // it.
        gatherer.add({line.substr(at, length), at == 0, at + length == line.size()});
        at += length;
    } while (at < line.size());
    return gatherer.facts();
}

} // namespace

// Cutting a line anywhere must give the same facts as reading it whole, so the gatherer may not
// decide a match or a name= before the last piece.
TEST(LineFactsGatherer, SameFactsWhereverTheLineIsCut)
{
    // The texts are the date line, the open delimiter and the close delimiter. Empty delimiters
    // match nothing, a missing date matches nothing, and an empty date text matches the empty
    // line.
    const mailbox::MarkerTexts withBoundary{"Date: 1", "--B", "--B--"};
    const mailbox::MarkerTexts noBoundary{"Date: 1", "", ""};
    const mailbox::MarkerTexts pastTheTable{std::nullopt, "--B", "--B--"};
    const mailbox::MarkerTexts emptyDate{"", "--B", "--B--"};
    struct Row {
        const char* line;
        const mailbox::MarkerTexts& texts;
        bool inPartHeader;
        LineFacts facts;
    };
    // The rows pair matches with near misses: a trailing space, a missing dash, lowercase "from",
    // name= outside a part header or with no boundary, and "name" without "=".
    const Row rows[] = {
        {"Date: 1", withBoundary, false, equalTo(Equals::nextDate)},
        {"Date: 1 ", withBoundary, false, kPlain},
        {"Date: ", withBoundary, false, kPlain},
        {"Date: 1", pastTheTable, false, kPlain},
        {"--B", withBoundary, false, equalTo(Equals::openDelimiter)},
        {"--B--", withBoundary, false, equalTo(Equals::closeDelimiter)},
        {"--B ", withBoundary, false, kPlain},
        {"--B-", withBoundary, false, kPlain},
        {"--B", noBoundary, false, kPlain},
        {"", noBoundary, false, kEmpty},
        {"", emptyDate, false, LineFacts{.equals = Equals::nextDate, .empty = true}},
        {"Content-Type: a; NaMe=\"x\"", withBoundary, true, kNamingFile},
        {"Content-Disposition: a; filename=x", withBoundary, true, kNamingFile},
        {"Content-Type: a; name=x", withBoundary, false, kPlain},
        {"Content-Type: a; name=x", noBoundary, true, kPlain},
        {"Content-Type: a; name", withBoundary, true, kPlain},
        {"From - Mon Jan 01 00:00:00 2007", withBoundary, false, kFromLine},
        {"From", withBoundary, false, kPlain},
        {" From x", withBoundary, false, kPlain},
        {"from x", withBoundary, false, kPlain},
    };
    for (const Row& row : rows) {
        // Sizes run from 5 up to the line's length, the last giving the line in one piece; lines
        // shorter than five bytes, such as "" or "From", are tried at size 5 only.
        const std::string_view line = row.line;
        // Pieces of at least five bytes, as a block holds "From " whole.
        for (std::size_t size = 5; size <= std::max<std::size_t>(line.size(), 5); ++size)
            EXPECT_EQ(gatheredInPieces(line, size, row.texts, row.inPartHeader), row.facts)
                << '"' << row.line << "\" in pieces of " << size;
    }
}
