// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace power {

/// What one recorded operation did to the file system or to what of it is durable.
enum class Kind : std::uint8_t {
    ExistingDirectory, ///< path, inode: there, and durable, before the run
    ExistingFile,      ///< path, inode, data: there, and durable, before the run
    Create,            ///< path, inode: a new regular file
    MakeDirectory,     ///< path, inode: a new directory
    Link,              ///< path, inode: another name for an existing file
    Unlink,            ///< path, inode: a name removed (a file's or an empty directory's)
    Rename,            ///< path to otherPath, inode: moved, replacing whatever otherPath named
    Exchange,          ///< path and otherPath, inode and otherInode: the two names swap their files
    Write,             ///< inode, offset, data
    Truncate,          ///< inode, offset: the new size
    SyncFile,          ///< inode: fsync or fdatasync
    SyncDirectory,     ///< path: fsync of that directory
    Attributes,        ///< path: owner, bits, times or extended attributes, which the model leaves out
};

/// One operation as the test file system saw it. Paths are relative to its root ("" is the root);
/// inodes are the file system's own numbers, never reused within a run.
struct Operation {
    Kind kind = Kind::Attributes;
    std::string path;
    std::string otherPath;
    std::uint64_t inode = 0;
    std::uint64_t otherInode = 0;
    std::uint64_t offset = 0;
    std::string data;
};

/// Appends operations to a journal file, each flushed at once so that the journal is complete
/// whenever the file system stops.
class JournalWriter {
public:
    explicit JournalWriter(const std::filesystem::path& file);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void append(const Operation& operation);

private:
    std::FILE* out_;
};

/// Reads a whole journal; throws std::runtime_error on a damaged one.
std::vector<Operation> readJournal(const std::filesystem::path& file);

/// Whether the operation is one that the run made, as opposed to what was there before it.
bool changesSomething(Kind kind);

} // namespace power
