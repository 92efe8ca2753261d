// SPDX-License-Identifier: GPL-3.0-or-later
// A profile's prefs.js and user.js read as Thunderbird reads them: what it skips as a comment or
// as a faulty definition gives no preference, and escapes decode as its parser decodes them.

#include "mailbox/thunderbird/PreferenceReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Preferences = std::vector<std::pair<std::string, std::string>>;

// One row of the table: the text of a preferences file and the name and value pairs expected from
// it, in the order they are defined; an empty list means the reader must yield nothing at all.
struct Case {
    const char* name;
    std::string text;
    // Values are compared as text: a number comes back without a leading plus or zeros (+7 and 007
    // both give "7"), true and false as the words, and an integer outside the 32-bit signed range,
    // such as 2147483648, gives no pair.
    Preferences expected;
};

// Lets googletest name a failing row by its name alone instead of printing the whole file text.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PreferenceReading : public testing::TestWithParam<Case> {};

// Drains the reader by calling next until it returns false, collecting each pair it fills in;
// comparing the whole vector checks the order too, and that every skipped definition leaves no
// entry.
TEST_P(PreferenceReading, GivesWhatThunderbirdApplies)
{
    mailbox::PreferenceReader reader(GetParam().text);
    Preferences read;
    // Reused across calls; each successful next overwrites both before the pair is copied into the
    // vector.
    std::string name, value;
    while (reader.next(name, value))
        read.emplace_back(name, value);
    EXPECT_EQ(read, GetParam().expected);
}

// Placed after a faulty or commented definition, this well-formed one shows that reading resumes
// past the skip; where it is absent from the expected result, as in NoSemicolon, the skip
// swallowed it too.
const std::string kDir = "user_pref(\"mail.server.server1.directory\", \"/disk/Mail\");\n";
const Preferences kDirOnly = {{"mail.server.server1.directory", "/disk/Mail"}};

// The last lambda names each generated test after its row, so every name must be unique and a
// valid test name.
INSTANTIATE_TEST_SUITE_P(
    PreferenceReader, PreferenceReading,
    testing::Values(
        Case{"EitherQuote", "user_pref('a', 'x');\nuser_pref(\"b\", \"y\");\n", {{"a", "x"}, {"b", "y"}}},
        Case{"NumbersAndWords",
             "user_pref(\"a\", 60);user_pref(\"b\", -5);user_pref(\"c\", +7);user_pref(\"d\", true);"
             "user_pref(\"e\", false);user_pref(\"f\", -2147483648);user_pref(\"g\", 007);",
             {{"a", "60"}, {"b", "-5"}, {"c", "7"}, {"d", "true"}, {"e", "false"}, {"f", "-2147483648"}, {"g", "7"}}},
        Case{"ALineComment", "// user_pref(\"a\", \"/old\");\n" + kDir, kDirOnly},
        Case{"AHashComment", "# user_pref(\"a\", \"/old\");\n" + kDir, kDirOnly},
        Case{"ACommentAfterADefinition", kDir + "user_pref(\"a\", 1); // user_pref(\"b\", 2);\n",
             {{"mail.server.server1.directory", "/disk/Mail"}, {"a", "1"}}},
        Case{"ABlockCommentOverLines", "/* user_pref(\"a\", \"/old\");\nuser_pref(\"b\", 2); */\n" + kDir, kDirOnly},
        Case{"ABlockCommentEndsAtTheFirstClose", "/* a */ user_pref(\"a\", 1); /* b */", {{"a", "1"}}},
        Case{"CommentsBetweenTheParts", "user_pref( /* x */ \"a\" # y\n, // z\n 1 ) ;", {{"a", "1"}}},
        Case{"AnUnclosedBlockCommentTakesTheRest", "user_pref(\"a\", 1); /* user_pref(\"b\", 2);", {{"a", "1"}}},
        Case{"CommentMarksInAString", "user_pref(\"a\", \"http://x/*y*/#z\");", {{"a", "http://x/*y*/#z"}}},
        Case{"OnlyUserPrefInAUsersFile", "pref(\"a\", 1);\nsticky_pref(\"b\", 2);\n" + kDir, kDirOnly},
        Case{"AFaultySkipsToTheNextSemicolon", "user_pref(\"a\" 1); " + kDir, kDirOnly},
        Case{"ASemicolonInAStringDoesNotEndTheSkip", "user_pref(x \"a;\", \"b;\"); " + kDir, kDirOnly},
        Case{"NoSemicolon", "user_pref(\"a\", 1)\n" + kDir, {}},
        Case{"NumbersOutOfRange", "user_pref(\"a\", 2147483648);user_pref(\"b\", -2147483649);user_pref(\"c\", 12a);",
             {}},
        Case{"AnUnclosedString", kDir + "user_pref(\"a\", \"/x);\n", kDirOnly},
        Case{"ANulByteEndsTheFile", std::string("user_pref(\"a\", 1);") + '\0' + kDir, {{"a", "1"}}},
        Case{"Escapes", "user_pref(\"a\", \"\\\"\\'\\\\\\n\\r\\x41\");", {{"a", "\"'\\\n\rA"}}},
        Case{"ARawByteEscape", "user_pref(\"a\", \"\\xe9\");", {{"a", "\xe9"}}},
        Case{"AUtf16Escape", "user_pref(\"a\", \"Pocz\\u0105tek\");", {{"a", "Pocz\xc4\x85tek"}}},
        Case{"ASurrogatePair", "user_pref(\"a\", \"\\uD83D\\uDE00\");", {{"a", "\xf0\x9f\x98\x80"}}},
        Case{"FaultyEscapesSkipTheDefinition",
             "user_pref(\"a\", \"\\uD83D\");user_pref(\"b\", \"\\uD83Dx\");user_pref(\"c\", \"\\uD83D\\u0041\");"
             "user_pref(\"d\", \"\\uDE00\");user_pref(\"e\", \"\\u0000\");user_pref(\"f\", \"\\x00\");"
             "user_pref(\"g\", \"\\t\");user_pref(\"h\", \"\\u12G4\");user_pref(\"i\", \"\\x4\");" +
                 kDir,
             kDirOnly}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

} // namespace
