// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchMailbox.h"

#include "MailboxGenerator.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path makeScratchDirectory()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so the returned
    // string is the new, unique path.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch directory under " +
                                 std::filesystem::temp_directory_path().native());
    return pattern;
}

// Opens the file read-only just to fsync it. The descriptor is closed whether or not the sync
// worked, and a failed open or sync throws.
void syncFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw std::runtime_error("cannot sync " + path.native());
}

} // namespace

// Members initialize in declaration order, so directory_ exists before copy_ is built from it.
// file_size throws if the named mailbox is missing. A scratch directory is made even here, to hold
// the copy.
BenchMailbox::BenchMailbox(std::filesystem::path existing)
    : directory_(makeScratchDirectory()), path_(std::move(existing)), copy_(directory_ / "copy.mbox"),
      bytes_(static_cast<std::int64_t>(std::filesystem::file_size(path_)))
{
}

// Uses the default options, seed 1 included, so the same size always yields the same mailbox.
BenchMailbox::BenchMailbox(std::uint64_t bytes)
    : directory_(makeScratchDirectory()), path_(directory_ / "generated.mbox"), copy_(directory_ / "copy.mbox")
{
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot create " + path_.native());
    GeneratorOptions options;
    options.bytes = bytes;
    const GeneratedMailbox made = generateMailbox(out, options);
    if (std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + path_.native());
    bytes_ = static_cast<std::int64_t>(made.bytes);
}

// The error_code overload keeps the destructor from throwing. Only the scratch directory is
// removed, never a mailbox passed in from elsewhere.
BenchMailbox::~BenchMailbox()
{
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

// Overwrites any earlier copy, so each call restores the original bytes, and syncs so the copy is
// on disk when this returns.
void BenchMailbox::refreshCopy() const
{
    std::filesystem::copy_file(path_, copy_, std::filesystem::copy_options::overwrite_existing);
    syncFile(copy_);
}
