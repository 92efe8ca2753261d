#include "mailbox/LineSource.h"
#include "ErrorText.h"
#include "SystemReasons.h"
#include "TempDir.h"
#include "mailbox/Errors.h"
#include "mailbox/LineBreaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const std::filesystem::path& file, std::int64_t* count = nullptr)
{
    mailbox::LineSource source(file);
    if (count)
        *count = source.count();
    std::vector<std::string> lines;
    std::string_view line;
    while (source.next(line))
        lines.emplace_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

using mailbox::VectorForm;

/// Runs each splitting case with each form of the search and count loops the processor has.
class LineSplitting : public ::testing::TestWithParam<VectorForm> {
protected:
    void SetUp() override
    {
        if (mailbox::useVectorForm(GetParam()) != GetParam())
            GTEST_SKIP() << "this processor lacks the form";
    }
    void TearDown() override { mailbox::useVectorForm(VectorForm::Avx2); }
};

std::string formName(const ::testing::TestParamInfo<VectorForm>& form)
{
    const char* const names[] = {"OneByOne", "Sse2", "Avx2"};
    return names[static_cast<int>(form.param)];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(LineSource, LineSplitting,
                         ::testing::Values(VectorForm::OneByOne, VectorForm::Sse2, VectorForm::Avx2), formName);

TEST_P(LineSplitting, SplitsAtEveryBreakKind)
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
TEST_P(LineSplitting, LinesAcrossBlockEdgesStayWhole)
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

TEST_P(LineSplitting, CountMatchesLinesForManyShortLines)
{
    // Enough lines of varied breaks to cross several blocks and the vectorised paths.
    std::string bytes;
    Lines expected;
    const char* const breaks[] = {"\n", "\r\n", "\r", "\n\r"};
    for (int i = 0; i < 300000; ++i) {
        const std::string text = std::to_string(i * 7919LL % 100003);
        bytes += text;
        bytes += breaks[i % 4];
        expected.push_back(text);
        if (i % 4 == 3)
            expected.emplace_back();
    }
    TempDir dir;
    std::int64_t count = 0;
    EXPECT_EQ(readLines(dir.write("box", bytes), &count), expected);
    EXPECT_EQ(count, static_cast<std::int64_t>(expected.size()));
}

TEST(LineSource, MissingFileFailsWithOpenError)
{
    TempDir dir;
    const auto missing = dir.path() / "missing";
    EXPECT_EQ(errorText([&] { mailbox::LineSource source(missing); }),
              "Cannot open file \"" + missing.string() + "\". " + reasons::missingFile());
}

TEST(LineSource, DirectoryFailsWithOpenError)
{
    TempDir dir;
    EXPECT_EQ(errorText([&] { mailbox::LineSource source(dir.path()); }),
              "Cannot open file \"" + dir.path().string() + "\". " + reasons::directory());
}
