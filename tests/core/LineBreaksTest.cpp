// SPDX-License-Identifier: GPL-3.0-or-later
// Each form of the line-break loops against the rule restated here, on windows whose breaks and
// markers fall at every offset around the vector forms' 64-byte steps.

#include "mailbox/lines/LineBreaksForms.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using mailbox::LineBreakForm;
using mailbox::LineMarks;
using Where = LineMarks::Where;

/// A line of a window: where it starts, how long it is, and whether a break ends it.
struct Line {
    std::size_t start;
    std::size_t length;
    bool broken;
};

std::vector<Line> linesOf(const std::string& window)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i] != '\r' && window[i] != '\n')
            continue;
        lines.push_back({start, i - start, true});
        if (window[i] == '\r' && i + 1 < window.size() && window[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < window.size())
        lines.push_back({start, window.size() - start, false});
    return lines;
}

bool isMarked(std::string_view line, const LineMarks& marks)
{
    if (marks.where == Where::Anywhere)
        return line.find_first_of(std::string{marks.a, marks.b}) != std::string_view::npos;
    return line.empty() || line.front() == marks.a || line.front() == marks.b;
}

/// Windows made of the bytes that matter, put at each offset from 0 to 200 in a run of 'x'.
std::vector<std::string> windows()
{
    std::vector<std::string> all;
    for (const std::string inset : {"\r", "\n", "\r\n", "\n\r", "\r\r", "\r\n\r\n", ":", "-x\r\n", "\n-", "\n\n"})
        for (std::size_t at = 0; at <= 200; ++at)
            for (const std::size_t tail : {std::size_t{0}, std::size_t{1}, std::size_t{70}})
                all.push_back(std::string(at, 'x') + inset + std::string(tail, 'x'));
    // Many short lines of every break kind and marker, crossing many steps.
    std::string mixed;
    const char* const pieces[] = {"ab", "\n", "\r\n", "\r", "=", "D", "-", "", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    for (unsigned i = 0, state = 7; i < 5000; ++i, state = state * 1103515245 + 12345)
        mixed += pieces[(state >> 16) % std::size(pieces)];
    all.push_back(mixed);
    return all;
}

class LineBreakForms : public ::testing::TestWithParam<LineBreakForm> {};

std::string formName(const ::testing::TestParamInfo<LineBreakForm>& form)
{
    return form.param.name;
}

} // namespace

namespace mailbox {
void PrintTo(const LineBreakForm& form, std::ostream* out)
{
    *out << form.name;
}
} // namespace mailbox

INSTANTIATE_TEST_SUITE_P(LineBreaks, LineBreakForms,
                         ::testing::ValuesIn(mailbox::lineBreakForms().begin(), mailbox::lineBreakForms().end()),
                         formName);

TEST_P(LineBreakForms, FindAndCountKeepTheRule)
{
    const LineBreakForm& form = GetParam();
    for (const std::string& window : windows()) {
        const char* const begin = window.data();
        const char* const end = begin + window.size();
        const std::vector<Line> lines = linesOf(window);
        const bool lastBroken = !lines.empty() && lines.back().broken;
        EXPECT_EQ(form.countBreaks(begin, end), static_cast<std::int64_t>(lines.size()) - (lastBroken ? 0 : 1))
            << window;
        for (const Line& line : lines)
            EXPECT_EQ(form.findBreak(begin + line.start, end) - begin,
                      static_cast<std::ptrdiff_t>(line.start + line.length))
                << window << " from " << line.start;
    }
}

// From every line start, as the reader calls it: the run stops at the limit, before a marked
// line (a last line without a break too), or before a last line without a break.
TEST_P(LineBreakForms, RunsStopWhereTheRuleSays)
{
    const LineBreakForm& form = GetParam();
    for (const LineMarks marks : {LineMarks{':', '=', Where::Anywhere}, LineMarks{'-', 'D', Where::FirstByteOrEmpty}}) {
        for (const std::string& window : windows()) {
            const std::vector<Line> lines = linesOf(window);
            for (std::size_t from = 0; from < lines.size(); ++from) {
                for (const std::int64_t most : {std::int64_t{1}, std::int64_t{3}, std::int64_t{1} << 40}) {
                    std::size_t k = from;
                    bool marked = false;
                    for (; k < lines.size() && static_cast<std::int64_t>(k - from) < most; ++k) {
                        marked = isMarked(std::string_view(window).substr(lines[k].start, lines[k].length), marks);
                        if (marked || !lines[k].broken)
                            break;
                    }
                    const std::size_t runEnd = k < lines.size() ? lines[k].start : window.size();
                    const char* const begin = window.data();
                    const mailbox::LineRun run =
                        form.runUntilMarked(begin + lines[from].start, begin + window.size(), marks, most);
                    const std::string where = window + " from " + std::to_string(from) + " most " +
                                              std::to_string(most) + " marks " + marks.a;
                    EXPECT_EQ(run.lines, static_cast<std::int64_t>(k - from)) << where;
                    EXPECT_EQ(run.end - begin, static_cast<std::ptrdiff_t>(runEnd)) << where;
                    EXPECT_EQ(run.marked, marked) << where;
                }
            }
        }
    }
}
