// SPDX-License-Identifier: GPL-3.0-or-later
// Past the file-size limit a write fails with EFBIG instead of ending the process.

#include "TempDir.h"
#include "common/FileSizeSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// By default, a write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process; with the signal
// ignored, write returns an error instead. With the cap at 4096, the first 8192-byte write stops
// at the cap and returns 4096, and the second starts there and fails.
TEST(FileSizeSignal, AWritePastTheLimitFailsInsteadOfEndingTheProcess)
{
    shell::ignoreFileSizeSignal();
    TempDir directory;
    const int file = open((directory.path() / "Inbox").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string block(8192, 'x');
    const ssize_t first = write(file, block.data(), block.size());
    const ssize_t second = write(file, block.data(), block.size());
    // Saved at once, as setrlimit and close may change errno.
    const int error = errno;
    // Restored before the checks, so later tests in the same process are not capped.
    setrlimit(RLIMIT_FSIZE, &before);
    close(file);
    EXPECT_EQ(first, 4096);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(error, EFBIG);
}
