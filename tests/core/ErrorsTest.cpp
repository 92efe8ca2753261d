#include "mailbox/Errors.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(ErrorBox, AddsFullStopAfterBytesGreaterThanFullStop)
{
    struct Case {
        std::string_view message, shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"ends in a digit 7", "ends in a digit 7."},
        {"ends in a stop.", "ends in a stop."},
        {"List index out of bounds (3)", "List index out of bounds (3)"},
        {"ends in a space ", "ends in a space "},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a dash-", "ends in a dash-"},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a high byte \xE9", "ends in a high byte \xE9."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailbox::errorBoxText(c.message), c.shown) << c.message;
}

TEST(Errors, SystemReasonHasNoTrailingStopOrControls)
{
    const std::string reason = mailbox::systemReason(ENOENT);
    EXPECT_EQ(reason, "No such file or directory");
}

TEST(Errors, FileErrorsNameTheFullPath)
{
    const std::filesystem::path relative = "some/dir/../Inbox";
    const std::string expected = (std::filesystem::current_path() / "some/Inbox").string();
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
    EXPECT_STREQ(mailbox::listIndexOutOfBounds(42).what(), "List index out of bounds (42)");
    EXPECT_STREQ(mailbox::tooManyMessages().what(),
                 "The mailbox holds more than 10000 messages; only the first 10000 are listed");
}
