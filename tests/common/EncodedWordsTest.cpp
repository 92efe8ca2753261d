// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/EncodedWords.h"

#include <gtest/gtest.h>
#include <ostream>

namespace shell {

// gtest finds this PrintTo through argument-dependent lookup in namespace shell, so a failing
// EXPECT_EQ shows each piece as decoded "…" or raw "…" rather than as bytes.
void PrintTo(const DisplayPiece& piece, std::ostream* out)
{
    *out << (piece.decoded ? "decoded \"" : "raw \"") << piece.text << '"';
}

} // namespace shell

namespace {

using shell::DisplayPiece;

// One table row: name becomes the test's suffix, text is the input, and expected lists the pieces
// in order; an empty vector, as in EmptyText, means no pieces at all, not one empty raw piece.
struct Case {
    const char* name;
    const char* text;
    std::vector<DisplayPiece> expected;
};

// gtest prints a parameter with this operator, so a failing row is named briefly instead of dumped
// field by field.
std::ostream& operator<<(std::ostream& out, const Case& row)
{
    return out << row.name;
}

// Builds a piece marked as text left undecoded; EXPECT_EQ compares the flag too, so raw("x") and
// decoded("x") differ.
DisplayPiece raw(const char* text)
{
    return DisplayPiece{text, false};
}

// Builds a piece marked as decoded, such as a run of joined encoded words.
DisplayPiece decoded(const char* text)
{
    return DisplayPiece{text, true};
}

// One test instance runs for each row of kCases, named by its name field.
class EncodedWords : public testing::TestWithParam<Case> {};

// Compares the whole piece list, so the split must match as well as the text. For example, "Re:
// =?UTF-8?Q?caf=C3=A9?= menu" must give exactly three pieces: raw, decoded, raw.
TEST_P(EncodedWords, DecodesForDisplay)
{
    EXPECT_EQ(shell::decodeEncodedWords(GetParam().text), GetParam().expected);
}

// clang-format off
const Case kCases[] = {
    // What decodes
    {"PlainTextStaysAsItIs", "Holiday photos", {raw("Holiday photos")}},
    {"EmptyText", "", {}},
    {"Base64Utf8", "=?UTF-8?B?WmHFvMOzxYLEhyBnxJnFm2zEhSBqYcW6xYQ=?=", {decoded("Zażółć gęślą jaźń")}},
    {"QuotedIso88592", "=?iso-8859-2?Q?Za=BF=F3=B3=E6_g=EA=B6l=B1_ja=BC=F1?=", {decoded("Zażółć gęślą jaźń")}},
    {"LowerCaseEncodingAndHex", "=?utf-8?q?caf=c3=a9?=", {decoded("café")}},
    {"Koi8r", "=?koi8-r?b?8NLJ18XU?=", {decoded("Привет")}},
#ifndef _WIN32
    // Wine has no ISO-2022 code pages; this checks that iconv's shift state is ended.
    {"StatefulIso2022JpEndsItsShift", "=?ISO-2022-JP?B?GyRCJEokSxsoQg==?=", {decoded("なに")}},
#endif
    {"UnpaddedBase64", "=?UTF-8?B?xbw?=", {decoded("ż")}},
    {"LanguageAfterCharset", "=?UTF-8*pl?Q?=C5=BC?=", {decoded("ż")}},
    {"TextAroundTheWordStays", "Re: =?UTF-8?Q?caf=C3=A9?= menu", {raw("Re: "), decoded("café"), raw(" menu")}},
    {"InsideAnItemLine", "Date: Mon, 1 Jan 2007 =?UTF-8?Q?=C5=BC?= XYZ",
     {raw("Date: Mon, 1 Jan 2007 "), decoded("ż"), raw(" XYZ")}},
    // Joining
    {"AdjacentWordsJoinWithoutTheSpace", "=?UTF-8?Q?Zupa_?= =?UTF-8?Q?pomidorowa?=", {decoded("Zupa pomidorowa")}},
    {"TabsAndSpacesBetweenWordsGo", "=?UTF-8?Q?a?= \t =?UTF-8?Q?b?=", {decoded("ab")}},
    {"CharacterSplitBetweenWords", "=?utf-8?B?xbzD?= =?UTF-8?B?s8WCdw==?=", {decoded("żółw")}},
    {"DifferentCharsetsJoin", "=?iso-8859-2?Q?=BF?= =?UTF-8?Q?=C3=B3?=", {decoded("żó")}},
    {"WordsWithTextBetweenKeepTheirSpaces", "=?UTF-8?Q?a?= and =?UTF-8?Q?b?=",
     {decoded("a"), raw(" and "), decoded("b")}},
    // Malformed words stay as they are
    {"UnknownEncoding", "=?UTF-8?X?abc?=", {raw("=?UTF-8?X?abc?=")}},
    {"NoClosingMark", "=?UTF-8?Q?abc", {raw("=?UTF-8?Q?abc")}},
    {"NoCharset", "=?\?Q?abc?=", {raw("=?\?Q?abc?=")}},
    {"NoEncodedText", "=?UTF-8?Q?\?=", {raw("=?UTF-8?Q?\?=")}},
    {"SpaceInEncodedText", "=?UTF-8?Q?a b?=", {raw("=?UTF-8?Q?a b?=")}},
    {"BadQuotedEscape", "=?UTF-8?Q?a=G1?=", {raw("=?UTF-8?Q?a=G1?=")}},
    {"QuotedEscapeCutShort", "=?UTF-8?Q?a=C?=", {raw("=?UTF-8?Q?a=C?=")}},
    {"BadBase64Character", "=?UTF-8?B?xb*w?=", {raw("=?UTF-8?B?xb*w?=")}},
    {"Base64OfALoneSixth", "=?UTF-8?B?xbzDs?=", {raw("=?UTF-8?B?xbzDs?=")}},
    {"Base64PaddingInTheMiddle", "=?UTF-8?B?xb==xbw=?=", {raw("=?UTF-8?B?xb==xbw=?=")}},
    {"UnknownCharset", "=?x-no-such-charset?Q?abc?=", {raw("=?x-no-such-charset?Q?abc?=")}},
    {"BytesInvalidInTheirCharset", "=?UTF-8?Q?=FF?=", {raw("=?UTF-8?Q?=FF?=")}},
    {"AsciiWithEightBitBytes", "=?us-ascii?Q?=E9?=", {raw("=?us-ascii?Q?=E9?=")}},
    {"WordGluedToTextBefore", "Re:=?UTF-8?Q?a?=", {raw("Re:=?UTF-8?Q?a?=")}},
    {"WordGluedToTextAfter", "=?UTF-8?Q?a?=b", {raw("=?UTF-8?Q?a?=b")}},
    {"MalformedWordBetweenGoodOnesKeepsItsSpaces", "=?UTF-8?Q?a?= =?UTF-8?X?b?= =?UTF-8?Q?c?=",
     {decoded("a"), raw(" =?UTF-8?X?b?= "), decoded("c")}},
    {"FileBytesStayBytes", "Za\xBF\xF3\xB3\xE6 =?UTF-8?Q?=C5=BC?=", {raw("Za\xBF\xF3\xB3\xE6 "), decoded("ż")}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, EncodedWords, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

} // namespace
