// SPDX-License-Identifier: GPL-3.0-or-later
// A message's item as the list shows it: encoded words decoded, the other bytes read as the
// platform reads 8-bit text.

#include "common/ItemText.h"
#include "common/Charset.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct Case {
    const char* name;
    const char* text;
    const char* shown; ///< UTF-8
};

std::ostream& operator<<(std::ostream& out, const Case& row)
{
    return out << row.name;
}

class ItemText : public testing::TestWithParam<Case> {};

TEST_P(ItemText, ShowsEncodedWordsDecoded)
{
    EXPECT_EQ(shell::itemText(GetParam().text), GetParam().shown);
}

// clang-format off
const Case kCases[] = {
    {"PlainText", "Date: x Holiday photos XYZ", "Date: x Holiday photos XYZ"},
    {"Empty", "", ""},
    {"WordsBetweenPlainText", "Date: x =?UTF-8?Q?caf=C3=A9?= and =?iso-8859-2?B?v/Ozs+Y=?= XYZ",
     "Date: x caf\xc3\xa9 and \xc5\xbc\xc3\xb3\xc5\x82\xc5\x82\xc4\x87 XYZ"},
    {"NeighbouringWordsJoined", "Date: x =?UTF-8?Q?caf=C3=A9?= =?iso-8859-2?Q?=BF?= end", "Date: x caf\xc3\xa9\xc5\xbc end"},
    {"UnknownCharsetStaysAsItIs", "Date: x =?x-unknown?Q?a?= Q", "Date: x =?x-unknown?Q?a?= Q"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Display, ItemText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// The bytes around the words are read as 8-bit text, the decoded words are not read again.
TEST(ItemText8Bit, ReadsTheBytesBesideTheWordsAsEightBitText)
{
    const std::string before =
        "Date: Gr\xfc\xdf"
        "e ";
    const std::string after = " \xe9t\xe9";
    EXPECT_EQ(shell::itemText(before + "=?UTF-8?Q?caf=C3=A9?=" + after),
              shell::utf8From8Bit(before) + "caf\xc3\xa9" + shell::utf8From8Bit(after));
}

TEST(ItemText8Bit, EightBitTextIsReadAsThePlatformReadsIt)
{
#ifdef _WIN32
    if (GetACP() != 1252)
        GTEST_SKIP() << "the system's ANSI code page is " << GetACP() << ", not 1252";
    EXPECT_EQ(shell::utf8From8Bit("Gr\xfc\xdf"
                                  "e \x80"),
              "Gr\xc3\xbc\xc3\x9f"
              "e \xe2\x82\xac");
#else
    // UTF-8 stays as it is, and so do bytes that are no UTF-8, for the window's decoder.
    EXPECT_EQ(shell::utf8From8Bit("Gr\xc3\xbc\xc3\x9f"
                                  "e \xff end"),
              "Gr\xc3\xbc\xc3\x9f"
              "e \xff end");
#endif
    EXPECT_EQ(shell::utf8From8Bit(""), "");
}

} // namespace
