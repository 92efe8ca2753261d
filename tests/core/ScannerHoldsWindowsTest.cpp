// SPDX-License-Identifier: GPL-3.0-or-later
// List and Execute! while another Windows program, in the same session, holds the files of the
// rewrite as virus scanners and search indexers do (ScannerWindows.cpp): the rewrite waits for
// it, puts the right content in place and leaves no other file; and a rewrite that fails before
// the replacement leaves no file even to a scanner that holds each file longer than the rewrite
// waits.

#include "ErrorText.h"
#include "Fixtures.h"
#include "Rewrite.h"
#include "TempDir.h"
#include "mailbox/base/WindowsApi.h"
#include "mailbox/lines/InputFile.h"
#include "mailbox/rewrite/SafeRewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path besideThisProgram(const wchar_t* name)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return fs::path(self).parent_path() / name;
}

/// The scanner, running until stop().
class Scanner {
public:
    /// Starts it on the folder and waits until it watches.
    Scanner(const fs::path& folder, DWORD holdMs, const std::wstring& mailbox)
    {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE itsInput = nullptr;
        HANDLE itsOutput = nullptr;
        if (!::CreatePipe(&itsInput, &input_, &inherited, 0) || !::CreatePipe(&output_, &itsOutput, &inherited, 0))
            throw std::runtime_error("no pipe for the scanner");
        ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        std::wstring command = L"\"" + besideThisProgram(L"scanner.exe").wstring() + L"\" \"" + folder.wstring() +
                               L"\" " + std::to_wstring(holdMs);
        if (!mailbox.empty())
            command += L" " + mailbox;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = itsInput;
        startup.hStdOutput = itsOutput;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                              &startup, &process_) != 0;
        ::CloseHandle(itsInput);
        ::CloseHandle(itsOutput);
        if (!started)
            throw std::runtime_error("cannot start the scanner");
        ::CloseHandle(process_.hThread);
        if (readLine() != "watching")
            throw std::runtime_error("the scanner does not watch");
    }
    ~Scanner() { stop(); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    /// Ends it, letting go of what it holds, and returns what it said after "watching".
    std::vector<std::string> stop()
    {
        std::vector<std::string> said;
        if (input_ == nullptr)
            return said;
        ::CloseHandle(input_);
        input_ = nullptr;
        for (std::string line = readLine(); !line.empty(); line = readLine())
            said.push_back(line);
        ::WaitForSingleObject(process_.hProcess, INFINITE);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(output_);
        return said;
    }

private:
    /// The next line, without its break; "" at the end.
    std::string readLine()
    {
        std::string line;
        char c = 0;
        DWORD got = 0;
        while (::ReadFile(output_, &c, 1, &got, nullptr) && got == 1 && c != '\n')
            line += c;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
};

/// Whether the scanner held the file the rewrite needed while the rewrite needed it: the new
/// content before it took the mailbox's name, or the mailbox while the new content was beside it.
bool heldInTheWay(const std::vector<std::string>& said, bool mailbox)
{
    const std::string held = mailbox ? "held Inbox beside .Inbox.quillmere-" : "held .Inbox.quillmere-";
    return std::any_of(said.begin(), said.end(),
                       [&](const std::string& line) { return line.starts_with(held) && !line.ends_with(".old"); });
}

} // namespace

TEST(ScannerHolds, ExecuteWaitsForTheScannerAndLeavesNoOtherFile)
{
    struct Case {
        const char* name;
        DWORD holdMs;
        bool mailbox; ///< the scanner holds the mailbox, not each new file
    };
    const Case cases[] = {
        {"each new file, 0.3 s", 300, false},
        {"each new file, 1.5 s", 1500, false},
        {"the mailbox, 0.3 s", 300, true},
        {"the mailbox, 1.5 s", 1500, true},
    };
    for (const Case& c : cases) {
        // The scanner races the rewrite for the file; a run in which it came too late proves
        // nothing, and the case is run again.
        bool inTheWay = false;
        for (int run = 1; run <= 5 && !inTheWay; ++run) {
            TempDir dir;
            const fs::path file = dir.write("Inbox", kOneAttachment);
            Scanner scanner(dir.path(), c.holdMs, c.mailbox ? L"Inbox" : L"");
            EXPECT_EQ(errorText([&] { rewriteWhole(file); }), "(no error)") << c.name << ", run " << run;
            EXPECT_EQ(readBytes(file), withCrLf(kOneAttachment)) << c.name << ", run " << run;
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"}) << c.name << ", run " << run;
            inTheWay = heldInTheWay(scanner.stop(), c.mailbox);
        }
        EXPECT_TRUE(inTheWay) << c.name << ": the scanner was never in the rewrite's way";
    }
}

TEST(ScannerHolds, AFailureBeforeTheReplacementLeavesNoFile)
{
    TempDir dir;
    const fs::path file = dir.write("Inbox", kOneAttachment);
    Scanner scanner(dir.path(), 3000, L"");
    const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
    mailbox::InputFile loaded(mailbox);
    mailbox::SafeRewrite rewrite(mailbox, loaded.identity(), 1 << 20);
    rewrite.write("From - Mon Jan 01 00:00:00 2007");
    rewrite.endLine();
    loaded.close(); // so that another program may change the mailbox meanwhile
    dir.write("Inbox", kOneAttachment + "Date: Tue, 2 Jan 2007 10:00:00 +0100\n");
    EXPECT_EQ(errorText([&] { rewrite.commit(loaded, [] {}); }),
              "Cannot create file \"" + file.string() +
                  "\". The mailbox was changed by another program while it was processed");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Inbox"});
}
