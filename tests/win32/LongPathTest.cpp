// SPDX-License-Identifier: GPL-3.0-or-later
// List and Execute! on a mailbox past Windows' 260 characters, as nested Thunderbird folders make
// it. Wine holds no path to that length, so the program's file calls go through stand-ins that
// hold it as Windows does where long paths are not enabled: a path of 260 characters or more is
// refused unless it is in the extended-length form, and the C runtime's stat, under
// std::filesystem, refuses that form too, as it takes "?" for a wildcard.

#include "mailbox/base/LongPath.h"
#include "ImportPatch.h"
#include "ModalRecorder.h"
#include "TempDir.h"
#include "Window.h"
#include "common/Mailboxes.h"
#include "common/MenuCommands.h"
#include "mailbox/base/Errors.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

/// Windows' limit on the program's file calls while it lives; what it refused is kept.
class WindowsPathLimit {
public:
    // Each instance clears the shared record, so refused() reports only calls made since the
    // latest one was built.
    WindowsPathLimit()
    {
        refused_.clear();
        // Each patch throws if the program does not import that function from that library, so a
        // program linked to another C runtime fails here rather than escaping the limit.
        hold("KERNEL32.dll", "CreateFileW", &createFile, real.createFile);
        hold("KERNEL32.dll", "GetFileAttributesW", &getAttributes, real.getAttributes);
        hold("KERNEL32.dll", "SetFileAttributesW", &setAttributes, real.setAttributes);
        hold("KERNEL32.dll", "ReplaceFileW", &replaceFile, real.replaceFile);
        hold("KERNEL32.dll", "MoveFileExW", &moveFile, real.moveFile);
        hold("KERNEL32.dll", "DeleteFileW", &deleteFile, real.deleteFile);
        hold("KERNEL32.dll", "GetDiskFreeSpaceExW", &freeSpace, real.freeSpace);
        hold("msvcrt.dll", "_wstat64", &stat, real.stat);
        hold("msvcrt.dll", "_wfopen", &open, real.open);
    }

    /// Each refused call's name and path.
    static std::vector<std::string> refused()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return refused_;
    }

private:
    template <class Function> void hold(const char* dll, const char* name, Function standIn, Function& original)
    {
        patches_.push_back(std::make_unique<ImportPatch>(dll, name, reinterpret_cast<void*>(standIn)));
        original = patches_.back()->original<Function>();
    }

    // Counts wide characters: a 259-character path passes, while one of 260 is refused unless it
    // starts with the extended-length prefix.
    static bool tooLong(std::wstring_view path) { return path.size() >= MAX_PATH && !path.starts_with(L"\\\\?\\"); }

    /// Whether the call is refused for one of its paths.
    static bool refuses(const char* function, std::initializer_list<LPCWSTR> paths, bool wildcards = false)
    {
        // Optional path arguments, such as ReplaceFileW's backup, arrive as null and never cause a
        // refusal.
        for (LPCWSTR path : paths) {
            if (path == nullptr)
                continue;
            if (tooLong(path) || (wildcards && std::wcspbrk(path, L"?*") != nullptr)) {
                const std::lock_guard<std::mutex> lock(mutex_);
                // Only the first offending path of a call is recorded, and the call is refused
                // without trying the rest.
                refused_.push_back(std::string(function) + " " + fs::path(path).string());
                return true;
            }
        }
        return false;
    }

    static HANDLE WINAPI createFile(LPCWSTR file, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE model)
    {
        if (refuses("CreateFileW", {file})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        return real.createFile(file, access, sharing, security, disposition, flags, model);
    }

    static DWORD WINAPI getAttributes(LPCWSTR file)
    {
        if (refuses("GetFileAttributesW", {file})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_FILE_ATTRIBUTES;
        }
        return real.getAttributes(file);
    }

    static BOOL WINAPI setAttributes(LPCWSTR file, DWORD attributes)
    {
        if (refuses("SetFileAttributesW", {file})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return real.setAttributes(file, attributes);
    }

    static BOOL WINAPI replaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                                   LPVOID reserved)
    {
        // Refused if any one of the three paths is too long.
        if (refuses("ReplaceFileW", {replaced, replacement, backup})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return real.replaceFile(replaced, replacement, backup, flags, exclude, reserved);
    }

    static BOOL WINAPI moveFile(LPCWSTR from, LPCWSTR to, DWORD flags)
    {
        if (refuses("MoveFileExW", {from, to})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return real.moveFile(from, to, flags);
    }

    static BOOL WINAPI deleteFile(LPCWSTR file)
    {
        if (refuses("DeleteFileW", {file})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return real.deleteFile(file);
    }

    static BOOL WINAPI freeSpace(LPCWSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free)
    {
        if (refuses("GetDiskFreeSpaceExW", {folder})) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return real.freeSpace(folder, available, total, free);
    }

    static int __cdecl stat(const wchar_t* file, struct _stat64* status)
    {
        if (refuses("_wstat64", {file}, true)) {
            errno = ENOENT;
            return -1;
        }
        return real.stat(file, status);
    }

    static FILE* __cdecl open(const wchar_t* file, const wchar_t* mode)
    {
        if (refuses("_wfopen", {file})) {
            errno = ENOENT;
            return nullptr;
        }
        return real.open(file, mode);
    }

    // The system's own functions. A pointer to a stand-in taken while it was in place may outlive
    // the patch, so the stand-ins keep them for good.
    static inline struct {
        decltype(&::CreateFileW) createFile;
        decltype(&::GetFileAttributesW) getAttributes;
        decltype(&::SetFileAttributesW) setAttributes;
        decltype(&::ReplaceFileW) replaceFile;
        decltype(&::MoveFileExW) moveFile;
        decltype(&::DeleteFileW) deleteFile;
        decltype(&::GetDiskFreeSpaceExW) freeSpace;
        decltype(&::_wstat64) stat;
        decltype(&::_wfopen) open;
    } real{};
    static inline std::mutex mutex_;
    static inline std::vector<std::string> refused_;
    // Owning the patches ties every redirection to this object's lifetime.
    std::vector<std::unique_ptr<ImportPatch>> patches_;
};

class LongPathTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(window.window, nullptr); }

    TempDir directory;
    Window window;
};

TEST_F(LongPathTest, ListAndExecuteReadAndRewriteAMailboxPastTheLimit)
{
    // The mailbox is written before any limit exists, so the test's own setup is never refused.
    const fs::path inbox = directory.write((deepFolder(directory.path()) / "Inbox").string(), fixtures::kThreeMessages);
    // Built outside the limit's block so the boxes recorded during the commands can still be
    // checked after the patches are gone.
    ModalRecorder user;
    {
        // The block ends the limit before the checks below read files through unpatched calls.
        const WindowsPathLimit limit;
        window.setPath(inbox);
        window.command(List1);
        // Ticks the second message, so Execute! removes its attachment, as the expected bytes
        // show.
        window.clickCheckBox(1);
        window.command(Execute1);
        EXPECT_EQ(limit.refused(), std::vector<std::string>{});
    }
    for (const ModalRecorder::MessageBox& box : user.boxes)
        ADD_FAILURE() << "error box: " << box.text;
    EXPECT_EQ(itemTexts(window.lista),
              std::vector<std::string>(std::begin(fixtures::kThreeItems), std::end(fixtures::kThreeItems)));
    EXPECT_EQ(readBytes(inbox), fixtures::kThreeMessagesWithoutSecondAttachment);
    // The folder holds only the mailbox afterwards, so no temporary or backup file was left beside
    // it.
    EXPECT_EQ(entriesOf(inbox.parent_path()), std::vector<std::string>{"Inbox"});
}

TEST_F(LongPathTest, AMailClientsLockPastTheLimitRefusesTheMailboxNamedAsGiven)
{
    const fs::path profile = deepFolder(directory.path()) / "Profile";
    fs::create_directories(profile / "Mail" / "Local Folders");
    const fs::path inbox =
        directory.write((profile / "Mail" / "Local Folders" / "Inbox").string(), fixtures::kThreeMessages);
    const fs::path lock = directory.write((profile / "parent.lock").string(), "");
    // Thunderbird holds its lock open for writing without sharing while it runs.
    const HANDLE client = CreateFileW(mailbox::longPath(lock).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    ModalRecorder user;
    {
        const WindowsPathLimit limit;
        window.setPath(inbox);
        window.command(List1);
        // No row is ticked; both commands are expected to stop at the held lock with the same box.
        window.command(Execute1);
        EXPECT_EQ(limit.refused(), std::vector<std::string>{});
    }
    // Closed only after the commands, so the lock is held throughout both of them.
    CloseHandle(client);
    // The expected text is built from the same error the program is expected to raise for a
    // running mail client.
    const std::string refused = shell::errorBoxText(mailbox::cannotOpen(inbox, mailbox::kMailClientRunning).what());
    // The message must begin with the path as the user gave it, not with its extended-length form.
    EXPECT_EQ(refused.rfind("Cannot open file \"" + inbox.string() + "\". ", 0), 0u) << refused;
    std::vector<std::string> shown;
    for (const ModalRecorder::MessageBox& box : user.boxes)
        shown.push_back(box.text);
    // One box from List and one from Execute!, both with the same text.
    EXPECT_EQ(shown, (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(readBytes(inbox), fixtures::kThreeMessages);
}

TEST(LongPathManifest, DeclaresThatThePathsMayPassTheLimit)
{
    // As Windows asks the program's manifest, through its activation context.
    wchar_t value[16]{};
    SIZE_T written = 0;
    // The buffer holds 16 wide characters including the terminator, enough for "true".
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                     L"longPathAware", value, std::size(value), &written))
        << GetLastError();
    EXPECT_EQ(std::wstring(value), L"true");
}

} // namespace
