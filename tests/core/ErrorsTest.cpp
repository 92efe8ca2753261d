// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/Errors.h"
#include "SystemReasons.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstring>
#endif

namespace {

/// The system's own text for an error code, as it gives it.
std::string rawSystemText(int code)
{
#ifdef _WIN32
    // On Windows the message comes as UTF-16 and is turned into UTF-8, so it compares with the
    // std::string that systemReason gives. The buffer holds at most 512 wide characters.
    wchar_t text[512] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          static_cast<DWORD>(code), 0, text, 512, nullptr);
    char utf8[2048] = {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8, sizeof utf8, nullptr, nullptr);
    return std::string(utf8, static_cast<std::size_t>(size));
#else
    // Elsewhere strerror's text is used as it is.
    return std::strerror(code);
#endif
}

} // namespace

// The reason must be a non-empty prefix of the system's text. Whatever follows it may only be
// stops, spaces, CR and LF, such as the ".\r\n" that ends a Windows text.
TEST(Errors, SystemReasonIsTheSystemsTextWithoutTrailingStopOrControls)
{
    for (const int code : {reasons::kMissingFile, reasons::kAccessDenied}) {
        const std::string text = rawSystemText(code);
        const std::string reason = mailbox::systemReason(code);
        ASSERT_FALSE(reason.empty()) << text;
        EXPECT_EQ(text.substr(0, reason.size()), reason);
        EXPECT_EQ(text.find_first_not_of(". \r\n", reason.size()), std::string::npos) << text;
        EXPECT_NE(reason.back(), '.');
    }
}

// The relative path is made absolute against the working directory with its ".." removed, so
// "some/dir/../Inbox" is named as the working directory's some/Inbox. An empty path stays empty.
TEST(Errors, FileErrorsNameTheFullPath)
{
    const std::filesystem::path relative = "some/dir/../Inbox";
    const std::string expected = (std::filesystem::current_path() / "some" / "Inbox").string();
    EXPECT_STREQ(mailbox::cannotOpen(relative, "No such file or directory").what(),
                 ("Cannot open file \"" + expected + "\". No such file or directory").c_str());
    EXPECT_STREQ(mailbox::cannotCreate(relative, "Permission denied").what(),
                 ("Cannot create file \"" + expected + "\". Permission denied").c_str());
    EXPECT_STREQ(mailbox::cannotOpen("", "No such file or directory").what(),
                 "Cannot open file \"\". No such file or directory");
}

TEST(Errors, FixedTexts)
{
    EXPECT_STREQ(mailbox::streamWriteError().what(), "Stream write error");
    // The index and the limit go into the text as they are given.
    EXPECT_STREQ(mailbox::listIndexOutOfBounds(42).what(), "List index out of bounds (42)");
    EXPECT_STREQ(mailbox::tooManyMessages(10000).what(),
                 "The mailbox holds more than 10000 messages; only the first 10000 are listed");
}
