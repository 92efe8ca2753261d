// SPDX-License-Identifier: GPL-3.0-or-later
// Paths past Windows' 260 characters, as a mailbox in nested Thunderbird folders has them: each
// file call takes the extended-length form, made from the path as the system reads a path in the
// ordinary form, and the error texts keep the path as the user gave it. Wine holds no path to 260
// characters, so the calls are seen through the rewrite's stand-ins.

#include "ErrorText.h"
#include "FakeFileCallsWindows.h"
#include "Fixtures.h"
#include "TempDir.h"
#include "mailbox/base/LongPath.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::wstring_view kExtended = L"\\\\?\\";

std::wstring extended(const fs::path& path)
{
    return std::wstring(kExtended) + path.native();
}

std::string narrow(const std::wstring& path)
{
    return fs::path(path).string();
}

} // namespace

TEST(LongPath, IsTheExtendedFormOfThePathAsTheSystemReadsIt)
{
    std::wstring deep = L"C:";
    while (deep.size() <= 300)
        deep += L"\\Archives.sbd";
    struct Case {
        const char* name;
        std::wstring given;
        std::wstring expected;
    };
    const Case cases[] = {
        {"drive path", L"C:\\Mail\\Inbox", L"\\\\?\\C:\\Mail\\Inbox"},
        {"slashes, . and ..", L"C:/Mail/./Archives.sbd/../Inbox", L"\\\\?\\C:\\Mail\\Inbox"},
        {"a name's trailing dots and spaces", L"C:\\Mail\\Inbox. .", L"\\\\?\\C:\\Mail\\Inbox"},
        {"UNC path", L"\\\\server\\share\\Mail\\Inbox", L"\\\\?\\UNC\\server\\share\\Mail\\Inbox"},
        {"UNC path with slashes and ..", L"//server/share/Mail/../Inbox", L"\\\\?\\UNC\\server\\share\\Inbox"},
        {"relative path", L"Mail\\Inbox", extended(fs::current_path() / L"Mail\\Inbox")},
        {"past 260 characters", deep, extended(deep)},
        {"extended form, taken literally", L"\\\\?\\C:\\Mail\\..\\Inbox", L"\\\\?\\C:\\Mail\\..\\Inbox"},
        {"extended UNC form", L"\\\\?\\UNC\\server\\share\\Inbox", L"\\\\?\\UNC\\server\\share\\Inbox"},
        {"device", L"\\\\.\\NUL", L"\\\\.\\NUL"},
        {"empty", L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(mailbox::longPath(c.given).native()), narrow(c.expected)) << c.name;
}

TEST(LongPath, ARewritePastTheLimitNamesEveryFileInTheExtendedForm)
{
    struct Case {
        const char* name;
        Injected failure;
        bool replaced;      ///< whether the mailbox ends with the new content
        bool givenExtended; ///< whether the user named the mailbox in the extended form
    };
    const Case cases[] = {
        {"replaced", {}, true, false},
        {"moved in after ReplaceFileW failed", {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2}, true, false},
        {"neither content under the mailbox's name",
         {.replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, .failingMoves = 2},
         false,
         false},
        {"named in the extended form", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = deepFolder(dir.path());
        const fs::path file = dir.write((folder / "Inbox").string(), kOneAttachment);
        inject(c.failure);
        const fs::path given = c.givenExtended ? fs::path(extended(file)) : file;
        const std::string error = errorText([&] { rewriteWith(given, fakeCalls()); });

        std::set<std::string> functions;
        for (const NamedCall& call : namedCalls()) {
            functions.insert(call.function);
            for (const std::wstring& path : call.paths)
                EXPECT_EQ(path.rfind(extended(folder) + L"\\", 0), 0u) << call.function << " " << narrow(path);
        }
        EXPECT_TRUE(functions.contains("CreateFileW"));
        EXPECT_TRUE(functions.contains("ReplaceFileW"));
        EXPECT_EQ(functions.contains("MoveFileExW"), c.failure.replaceError != 0);
        if (c.replaced) {
            EXPECT_EQ(error, "(no error)");
            EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment));
            EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"Inbox"});
            continue;
        }
        // The error gives the mailbox and both contents' files as the user names them.
        const std::string kept = folder.string() + "\\.Inbox.quillmere-";
        EXPECT_EQ(error.rfind("Cannot create file \"" + file.string() + "\". ", 0), 0u) << error;
        EXPECT_NE(error.find("; the old content is kept in \"" + kept), std::string::npos) << error;
        EXPECT_NE(error.find(" and the new content in \"" + kept), std::string::npos) << error;
        EXPECT_EQ(error.find(narrow(std::wstring(kExtended))), std::string::npos) << error;
    }
}
