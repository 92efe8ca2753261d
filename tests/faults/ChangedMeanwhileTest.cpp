// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writes to the mailbox between the removal's load and its rename: the rewrite
// replaces nothing, reports it, and leaves what that program wrote. A change in size shows while
// the pass reads ("Cannot open file"), any other at the replacement ("Cannot create file").

#include "ErrorText.h"
#include "Fixtures.h"
#include "InterruptingControls.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kAppended =
    "From - Tue Jan 02 00:00:00 2007\n"
    "Date: Tue, 2 Jan 2007 10:00:00 +0100\n"
    "Subject: New mail\n"
    "\n"
    "Arrived meanwhile\n";

void writeAll(const fs::path& file, int flags, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

/// Sets the file's modification time to the given one plus some seconds.
void setModified(const fs::path& file, const struct timespec& base, time_t laterBy)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {base.tv_sec + laterBy, base.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct timespec modifiedOf(const fs::path& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mtim;
}

struct Writer {
    const char* name;
    /// Changes the mailbox as another program would; returns the content it leaves.
    std::string (*change)(const fs::path& mailbox);
    const char* failure; ///< the error text's start
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

const Writer kWriters[] = {
    {"AppendsAMessage",
     [](const fs::path& mailbox) {
         writeAll(mailbox, O_APPEND, kAppended);
         return kOneAttachment + kAppended;
     },
     "Cannot open file"},
    {"OverwritesInPlaceWithTheSameSize",
     [](const fs::path& mailbox) {
         const struct timespec before = modifiedOf(mailbox);
         std::string changed = kOneAttachment;
         changed.replace(changed.find("Hello"), 5, "Howdy");
         writeAll(mailbox, 0, changed);
         setModified(mailbox, before, 1);
         return changed;
     },
     "Cannot create file"},
    {"OnlyTouchesTheTime",
     [](const fs::path& mailbox) {
         setModified(mailbox, modifiedOf(mailbox), 1);
         return kOneAttachment;
     },
     "Cannot create file"},
    // Same size and the same time: only the device and inode tell the new file from the old.
    {"ReplacesItWithAnEqualLookingFile",
     [](const fs::path& mailbox) {
         const struct timespec before = modifiedOf(mailbox);
         std::string changed = kOneAttachment;
         changed.replace(changed.find("AAAA"), 4, "CCCC");
         const fs::path fresh = mailbox.parent_path() / "incoming";
         writeAll(fresh, O_CREAT | O_EXCL, changed);
         setModified(fresh, before, 0);
         fs::rename(fresh, mailbox);
         return changed;
     },
     "Cannot create file"},
};

class ChangedMeanwhile : public testing::TestWithParam<Writer> {};

TEST_P(ChangedMeanwhile, ReplacesNothingAndKeepsTheOtherProgramsContent)
{
    TempDir dir;
    const fs::path mailbox = dir.write("Inbox", kOneAttachment);
    InterruptingControls controls;
    auto table = std::make_unique<mailbox::Table>();
    mailbox::scan(mailbox, controls, *table);
    controls.items.at(0).checked = true;
    std::string left;
    controls.interruption = [&] { left = GetParam().change(mailbox); };

    EXPECT_EQ(errorText([&] { mailbox::removeAttachments(mailbox, controls, *table, controls.marks(), {}); }),
              std::string(GetParam().failure) + " \"" + mailbox.string() +
                  "\". The mailbox was changed by another program while it was processed");
    ASSERT_FALSE(left.empty()) << "the other program never ran";
    EXPECT_EQ(readBytes(mailbox), left);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Inbox"});
}

INSTANTIATE_TEST_SUITE_P(Rewrite, ChangedMeanwhile, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& row) { return std::string(row.param.name); });

} // namespace
