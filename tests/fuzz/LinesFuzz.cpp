// SPDX-License-Identifier: GPL-3.0-or-later
// The streamed line reader against the rule: the same lines and the same count, also where a
// line or a CR LF straddles the reader's blocks or a line is longer than a block (tiny in this
// build), which then comes in pieces of one block each; and passing over unmarked lines, in
// steps of several sizes, against the rule; and each form of the line-break loops on the whole
// input as one window.

#include "FuzzSupport.h"
#include "Reference.h"
#include "mailbox/lines/BlockSizes.h"
#include "mailbox/lines/LineBreaksForms.h"
#include "mailbox/lines/LineSource.h"

#include <algorithm>
#include <string>

namespace {

/// Reads the next line's pieces and requires them to join to the expected line.
void requireLine(mailbox::LineSource& source, mailbox::LinePiece piece, std::string_view expected)
{
    require(piece.first, "a line begins with its first piece");
    require(piece.bytes.size() >= std::min(expected.size(), mailbox::kReadBlock),
            "the first piece holds the whole line or a whole block");
    std::string line(piece.bytes);
    while (!piece.last) {
        require(piece.bytes.size() == mailbox::kReadBlock, "a piece that does not end its line is one block");
        require(source.next(piece) && !piece.first, "the pieces of a line follow each other");
        line.append(piece.bytes);
        require(line.size() <= expected.size(), "no piece goes beyond its line");
    }
    require(line == expected, "each line is the rule's line");
}

/// Each form's count, search and runs from every line start, against the rule.
void requireForms(std::string_view bytes, const std::vector<std::string_view>& expected)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // A last line without a break is not whole in a window.
    const bool lastBroken = !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
    const std::size_t whole = expected.size() - (expected.empty() || lastBroken ? 0 : 1);
    using Where = mailbox::LineMarks::Where;
    for (const mailbox::LineBreakForm& form : mailbox::lineBreakForms()) {
        require(form.countBreaks(begin, end) == static_cast<std::int64_t>(whole), "each form counts the breaks");
        for (std::size_t index = 0; index < expected.size(); ++index) {
            const char* const start = expected[index].data();
            require(form.findBreak(start, end) == start + expected[index].size(), "each form finds the break");
            for (const mailbox::LineMarks marks : {mailbox::LineMarks{':', '=', Where::Anywhere},
                                                   mailbox::LineMarks{'-', 'D', Where::FirstByteOrEmpty}}) {
                for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
                    const std::size_t unmarked = std::min(referenceSkip(expected, index, marks, most), whole - index);
                    const std::size_t after = index + unmarked;
                    const bool marked =
                        unmarked < most && after < expected.size() && referenceSkip(expected, after, marks, 1) == 0;
                    const mailbox::LineRun run =
                        form.runUntilMarked(start, end, marks, static_cast<std::int64_t>(most));
                    require(run.lines == static_cast<std::int64_t>(unmarked) && run.marked == marked &&
                                run.end == (after < expected.size() ? expected[after].data() : end),
                            "each form's run stops where the rule does");
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> expected = referenceLines(bytes);

    const mailbox::MailboxFile mailbox = mailbox::locateMailbox(writeMailbox(bytes));
    mailbox::InputFile file(mailbox);
    mailbox::LineSource source(file);
    require(source.count() == static_cast<std::int64_t>(expected.size()), "the count is the number of lines");
    mailbox::LinePiece piece;
    std::size_t index = 0;
    while (source.next(piece)) {
        require(index < expected.size(), "no line beyond the count");
        requireLine(source, piece, expected[index]);
        ++index;
    }
    require(index == expected.size(), "every line is read");
    requireForms(bytes, expected);

    using Where = mailbox::LineMarks::Where;
    for (const mailbox::LineMarks marks :
         {mailbox::LineMarks{':', '=', Where::Anywhere}, mailbox::LineMarks{'-', 'D', Where::FirstByteOrEmpty}}) {
        for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            mailbox::InputFile again(mailbox);
            mailbox::LineSource skipping(again);
            index = 0;
            for (;;) {
                const std::int64_t skipped = skipping.skipUnmarked(marks, static_cast<std::int64_t>(most));
                // A line longer than the block stops the pass before it, marked or not.
                const std::size_t unmarked = referenceSkip(expected, index, marks, most);
                require(static_cast<std::size_t>(skipped) <= unmarked, "only unmarked lines are passed over");
                for (std::size_t k = index; k < index + static_cast<std::size_t>(skipped); ++k)
                    require(expected[k].size() < mailbox::kReadBlock + mailbox::kReadAlignment ||
                                k + 1 == expected.size(),
                            "the lines passed over fit in the buffer");
                require(static_cast<std::size_t>(skipped) == unmarked ||
                            expected[index + static_cast<std::size_t>(skipped)].size() + 2 > mailbox::kReadBlock,
                        "the pass stops at a marked line, the limit, or a line longer than the block");
                index += static_cast<std::size_t>(skipped);
                if (!skipping.next(piece))
                    break;
                require(index < expected.size(), "the line after those passed is one of the rule's");
                requireLine(skipping, piece, expected[index]);
                ++index;
            }
            require(index == expected.size(), "passing and reading cover every line");
        }
    }
    return 0;
}
