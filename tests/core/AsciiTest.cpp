// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/Ascii.h"

#include <gtest/gtest.h>

using mailbox::findLowered;
using mailbox::startsWithLowered;

// Only A to Z change. '@' and '[' sit just before A and just after Z, and 0xC4 shows that a byte
// above 127 stays as it is.
TEST(Ascii, LowersOnlyAsciiLetters)
{
    EXPECT_EQ(mailbox::lowerAscii('D'), 'd');
    EXPECT_EQ(mailbox::lowerAscii('z'), 'z');
    EXPECT_EQ(mailbox::lowerAscii('@'), '@');
    EXPECT_EQ(mailbox::lowerAscii('['), '[');
    EXPECT_EQ(mailbox::lowerAscii('\xC4'), '\xC4'); // a Latin-1 capital stays as it is
}

TEST(Ascii, StartsWithIgnoresAsciiCaseOnly)
{
    EXPECT_TRUE(startsWithLowered("DaTe: Mon", "date:"));
    EXPECT_TRUE(startsWithLowered("date:", "date:"));
    EXPECT_FALSE(startsWithLowered("date", "date:"));
    EXPECT_FALSE(startsWithLowered(" Date:", "date:"));
    EXPECT_FALSE(startsWithLowered("D\xC1te:", "date:"));
}

// The needle is given in lower case. The result is the index of the first match in any case, such
// as 11 in "X-Original-SUBJECT: y", and npos when only part of the needle is present.
TEST(Ascii, FindsFirstOccurrenceInAnyCase)
{
    struct Case {
        std::string_view line;
        std::size_t expected;
    };
    const Case cases[] = {
        {"Subject: x", 0},
        {"X-Original-SUBJECT: y", 11},
        {"subject subject: z", 8},
        {"subject", std::string_view::npos},
        {"ubject:", std::string_view::npos},
        {":::subject:subject:", 3},
        {"", std::string_view::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findLowered(c.line, "subject:"), c.expected) << c.line;
}
