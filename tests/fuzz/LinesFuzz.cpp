// SPDX-License-Identifier: GPL-3.0-or-later
// The streamed line reader against the rule: the same lines and the same count, also where a
// line or a CR LF straddles the reader's blocks or outgrows its buffer (tiny in this build);
// and passing over unmarked lines, in steps of several sizes, against the rule.

#include "FuzzSupport.h"
#include "Reference.h"
#include "mailbox/LineSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> expected = referenceLines(bytes);

    mailbox::LineSource source(writeMailbox(bytes));
    require(source.count() == static_cast<std::int64_t>(expected.size()), "the count is the number of lines");
    std::string_view line;
    std::size_t index = 0;
    while (source.next(line)) {
        require(index < expected.size(), "no line beyond the count");
        require(line == expected[index], "each line is the rule's line");
        ++index;
    }
    require(index == expected.size(), "every line is read");

    using Where = mailbox::LineMarks::Where;
    for (const mailbox::LineMarks marks :
         {mailbox::LineMarks{':', '=', Where::Anywhere}, mailbox::LineMarks{'-', 'D', Where::FirstByteOrEmpty}}) {
        for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            mailbox::LineSource skipping(writeMailbox(bytes));
            index = 0;
            for (;;) {
                const std::int64_t skipped = skipping.skipUnmarked(marks, static_cast<std::int64_t>(most));
                require(static_cast<std::size_t>(skipped) == referenceSkip(expected, index, marks, most),
                        "the lines passed are the next unmarked ones, up to the limit");
                index += static_cast<std::size_t>(skipped);
                if (!skipping.next(line))
                    break;
                require(index < expected.size() && line == expected[index],
                        "the line after those passed is the rule's");
                ++index;
            }
            require(index == expected.size(), "passing and reading cover every line");
        }
    }
    return 0;
}
