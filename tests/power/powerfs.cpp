// SPDX-License-Identifier: GPL-3.0-or-later
// powerfs [--no-exchange] BACKING MOUNTPOINT JOURNAL: a FUSE file system that passes every call
// through to the folder BACKING and records in JOURNAL, in the order they were made, what was
// there at the start and every operation that changed a file, a name or what of them is durable.
// powercut reads the journal and tells what a power cut after any one of them may leave.
// It serves one request at a time, so that the journal's order is the order of the calls.
// --no-exchange refuses to exchange two names, as file systems without RENAME_EXCHANGE do.

#define FUSE_USE_VERSION 31

#include "Journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <fuse.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Holds an absolute path with no trailing slash, so appending a FUSE path such as "/a" gives the
// backing file's full path.
std::string backing;                           ///< the folder that holds the real files
std::unique_ptr<power::JournalWriter> journal; ///< where every change is recorded
// Backing inode numbers map to journal numbers; newInode overwrites an entry, so a backing number
// that is freed and reused gets a fresh journal number.
std::map<ino_t, std::uint64_t> inodes;         ///< the backing file's inode to the journal's
// Journal numbers start at 1, so 0 is left to mean "no inode", which is what inodeAt returns for a
// missing path.
std::uint64_t lastInode = 0;                   ///< the journal's inode given last
bool exchangeRefused = false;                  ///< whether RENAME_EXCHANGE fails with EINVAL

/// The journal's path of a FUSE path: no leading slash, "" for the root.
std::string relative(const char* path)
{
    // "/" becomes "" and "/a/b" becomes "a/b".
    return path[0] == '/' ? std::string(path + 1) : std::string(path);
}

std::string real(const char* path)
{
    return backing + path;
}

/// A fresh number for a new file: the backing file system may reuse a freed inode's number.
std::uint64_t newInode(ino_t real)
{
    // Example: if backing inode 12 mapped to 3 and is reused by a new file while lastInode is 6,
    // it now maps to 7.
    return inodes[real] = ++lastInode;
}

std::uint64_t inodeOf(const struct stat& st)
{
    const auto known = inodes.find(st.st_ino);
    // A backing inode seen for the first time gets a fresh number here, so any file gets a stable
    // journal number from its first lookup on.
    return known != inodes.end() ? known->second : newInode(st.st_ino);
}

std::uint64_t inodeAt(const char* path)
{
    struct stat st {};
    // A failed lstat gives 0 and allocates no number.
    return ::lstat(real(path).c_str(), &st) == 0 ? inodeOf(st) : 0;
}

std::uint64_t inodeOfDescriptor(std::uint64_t fd)
{
    struct stat st {};
    return ::fstat(static_cast<int>(fd), &st) == 0 ? inodeOf(st) : 0;
}

void record(power::Kind kind, const char* path, std::uint64_t inode = 0)
{
    power::Operation operation;
    operation.kind = kind;
    // A null path is recorded as "", the root's path; SyncFile uses this because it names only an
    // inode.
    operation.path = path != nullptr ? relative(path) : std::string();
    operation.inode = inode;
    journal->append(operation);
}

int result(int returned)
{
    // Turns the C convention of -1 plus errno into the negated errno that FUSE expects, and any
    // success into 0.
    return returned < 0 ? -errno : 0;
}

/// Records what the backing folder holds before the run: every directory and file, durable.
void recordExisting(const std::string& relativePath)
{
    // For the root, relativePath is "", so this gives backing plus a trailing slash.
    const std::string full = backing + "/" + relativePath;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0)
        return;
    power::Operation operation;
    operation.path = relativePath;
    operation.inode = inodeOf(st);
    // Each directory is recorded before its contents, so every parent precedes its children in the
    // journal; symlinks and other special files are left out.
    if (S_ISDIR(st.st_mode)) {
        operation.kind = power::Kind::ExistingDirectory;
        journal->append(operation);
        DIR* directory = ::opendir(full.c_str());
        if (directory == nullptr)
            return;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                recordExisting(relativePath.empty() ? name : relativePath + "/" + name);
        }
        ::closedir(directory);
    } else if (S_ISREG(st.st_mode)) {
        operation.kind = power::Kind::ExistingFile;
        std::ifstream in(full, std::ios::binary);
        // The file's whole content goes into the record, so the model starts with these bytes as
        // already durable.
        operation.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        journal->append(operation);
    }
}

} // namespace

/// The calls the kernel passes on, each done on the backing folder and recorded when it changed something.
namespace handler {

void* initialise(fuse_conn_info*, fuse_config* config)
{
    // Makes the kernel use the st_ino values returned by getattr.
    config->use_ino = 1;
    // An unlinked file that is still open is removed at once, not renamed to a hidden name.
    config->hard_remove = 1;
    // Every call reaches this process, so that none goes unrecorded.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    // When an open handle is given, its descriptor is used, so this still works after the name has
    // been unlinked or renamed.
    return result(fi != nullptr ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(real(path).c_str(), st));
}

int access(const char* path, int mask)
{
    return result(::faccessat(AT_FDCWD, real(path).c_str(), mask, AT_EACCESS));
}

int readlink(const char* path, char* buffer, size_t size)
{
    // One byte is kept back for the terminator that FUSE expects; a target that is too long ends
    // up truncated.
    const ssize_t length = ::readlink(real(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

// The offset is ignored and 0 is passed to fill, so the whole listing is handed over in one call.
int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* directory = ::opendir(real(path).c_str());
    if (directory == nullptr)
        return -errno;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat st {};
        // Only the inode and the file type are filled in; FUSE asks getattr for everything else.
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    ::closedir(directory);
    return 0;
}

int mkdir(const char* path, mode_t mode)
{
    if (::mkdir(real(path).c_str(), mode) != 0)
        return -errno;
    struct stat st {};
    ::lstat(real(path).c_str(), &st);
    // The directory is new, so it always gets a fresh number even if the backing inode number was
    // seen before.
    record(power::Kind::MakeDirectory, path, newInode(st.st_ino));
    return 0;
}

int removeName(const char* path, int (*remove)(const char*))
{
    // The inode has to be read before the name is removed, because afterwards lstat of the path
    // fails.
    const std::uint64_t inode = inodeAt(path);
    if (remove(real(path).c_str()) != 0)
        return -errno;
    record(power::Kind::Unlink, path, inode);
    return 0;
}

int unlink(const char* path)
{
    return removeName(path, ::unlink);
}

int rmdir(const char* path)
{
    return removeName(path, ::rmdir);
}

// Directories are refused before anything is recorded. Both inodes are read before the call, and
// otherInode is 0 when to does not exist yet.
int rename(const char* from, const char* to, unsigned int flags)
{
    // With --no-exchange, exchanging fails the way it does on a file system that lacks it, so the
    // program under test has to take its other path.
    if ((flags & RENAME_EXCHANGE) != 0 && exchangeRefused)
        return -EINVAL;
    struct stat st {};
    if (::lstat(real(from).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return -EXDEV; // moving a tree is not modelled; programs fall back to copying it
    power::Operation operation;
    operation.path = relative(from);
    operation.otherPath = relative(to);
    operation.inode = inodeAt(from);
    operation.otherInode = inodeAt(to);
    if (::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags) != 0)
        return -errno;
    // The kind is set only after the call succeeds, so a failed rename leaves nothing in the
    // journal.
    operation.kind = (flags & RENAME_EXCHANGE) != 0 ? power::Kind::Exchange : power::Kind::Rename;
    journal->append(operation);
    return 0;
}

int link(const char* from, const char* to)
{
    if (::link(real(from).c_str(), real(to).c_str()) != 0)
        return -errno;
    // After the link both names share one backing inode, so from gives the number of the file that
    // to now names.
    record(power::Kind::Link, to, inodeAt(from));
    return 0;
}

int chmod(const char* path, mode_t mode, fuse_file_info* fi)
{
    const int done = fi != nullptr ? ::fchmod(static_cast<int>(fi->fh), mode) : ::chmod(real(path).c_str(), mode);
    if (done != 0)
        return -errno;
    // Attribute changes are recorded only as markers, with no inode and no content.
    record(power::Kind::Attributes, path);
    return 0;
}

int chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    const int done =
        fi != nullptr ? ::fchown(static_cast<int>(fi->fh), uid, gid) : ::lchown(real(path).c_str(), uid, gid);
    if (done != 0)
        return -errno;
    record(power::Kind::Attributes, path);
    return 0;
}

int utimens(const char* path, const struct timespec times[2], fuse_file_info* fi)
{
    const int done = fi != nullptr ? ::futimens(static_cast<int>(fi->fh), times)
                                   : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    if (done != 0)
        return -errno;
    record(power::Kind::Attributes, path);
    return 0;
}

void recordTruncation(std::uint64_t inode, off_t size)
{
    power::Operation operation;
    operation.kind = power::Kind::Truncate;
    operation.inode = inode;
    operation.offset = static_cast<std::uint64_t>(size);
    journal->append(operation);
}

int truncate(const char* path, off_t size, fuse_file_info* fi)
{
    const int done = fi != nullptr ? ::ftruncate(static_cast<int>(fi->fh), size) : ::truncate(real(path).c_str(), size);
    if (done != 0)
        return -errno;
    // A truncation through an open handle is looked up by descriptor, which works even after the
    // file's name is gone.
    recordTruncation(fi != nullptr ? inodeOfDescriptor(fi->fh) : inodeAt(path), size);
    return 0;
}

int open(const char* path, fuse_file_info* fi)
{
    const int fd = ::open(real(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    // Only an open that can write applies O_TRUNC here; it is recorded as a truncation to size 0
    // of the file that was opened.
    if ((fi->flags & O_TRUNC) != 0 && (fi->flags & O_ACCMODE) != O_RDONLY)
        recordTruncation(inodeOfDescriptor(fi->fh), 0);
    return 0;
}

int create(const char* path, mode_t mode, fuse_file_info* fi)
{
    // Even if the name already exists, the call is recorded as Create with a fresh number.
    const int fd = ::open(real(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    struct stat st {};
    ::fstat(fd, &st);
    record(power::Kind::Create, path, newInode(st.st_ino));
    return 0;
}

int read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    // Reads change nothing and are not recorded.
    const ssize_t got = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int write(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* fi)
{
    const ssize_t wrote = ::pwrite(static_cast<int>(fi->fh), bytes, size, offset);
    if (wrote < 0)
        return -errno;
    power::Operation operation;
    operation.kind = power::Kind::Write;
    operation.inode = inodeOfDescriptor(fi->fh);
    operation.offset = static_cast<std::uint64_t>(offset);
    // Only the bytes actually written are recorded, which may be fewer than size.
    operation.data.assign(bytes, static_cast<std::size_t>(wrote));
    journal->append(operation);
    return static_cast<int>(wrote);
}

int statfs(const char* path, struct statvfs* st)
{
    return result(::statvfs(real(path).c_str(), st));
}

int release(const char*, fuse_file_info* fi)
{
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int fsync(const char*, int dataOnly, fuse_file_info* fi)
{
    const int fd = static_cast<int>(fi->fh);
    // fdatasync and fsync are both recorded as the same SyncFile kind.
    if ((dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd)) != 0)
        return -errno;
    record(power::Kind::SyncFile, nullptr, inodeOfDescriptor(fi->fh));
    return 0;
}

int fsyncdir(const char* path, int, fuse_file_info*)
{
    // The directory is opened by path, because no handle passed in is used; errno is saved before
    // close can change it.
    const int fd = ::open(real(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int synced = ::fsync(fd);
    const int reason = errno;
    ::close(fd);
    if (synced != 0)
        return -reason;
    record(power::Kind::SyncDirectory, path);
    return 0;
}

int setxattr(const char* path, const char* name, const char* value, size_t size, int flags)
{
    if (::lsetxattr(real(path).c_str(), name, value, size, flags) != 0)
        return -errno;
    record(power::Kind::Attributes, path);
    return 0;
}

int getxattr(const char* path, const char* name, char* value, size_t size)
{
    const ssize_t got = ::lgetxattr(real(path).c_str(), name, value, size);
    return got < 0 ? -errno : static_cast<int>(got);
}

int listxattr(const char* path, char* names, size_t size)
{
    const ssize_t got = ::llistxattr(real(path).c_str(), names, size);
    return got < 0 ? -errno : static_cast<int>(got);
}

int removexattr(const char* path, const char* name)
{
    if (::lremovexattr(real(path).c_str(), name) != 0)
        return -errno;
    record(power::Kind::Attributes, path);
    return 0;
}

} // namespace handler

int main(int argc, char** argv)
{
    // The flag is recognised only as the first argument. std::rotate moves it to the end and argc
    // drops by one, so "--no-exchange B M J" becomes "B M J".
    if (argc > 1 && std::strcmp(argv[1], "--no-exchange") == 0) {
        exchangeRefused = true;
        std::rotate(argv + 1, argv + 2, argv + argc);
        --argc;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s [--no-exchange] BACKING MOUNTPOINT JOURNAL [FUSE options]\n", argv[0]);
        return 2;
    }
    // Resolving BACKING to an absolute path keeps real() correct whatever the working directory
    // is.
    char* resolved = ::realpath(argv[1], nullptr);
    if (resolved == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    backing = resolved;
    std::free(resolved);
    try {
        journal = std::make_unique<power::JournalWriter>(argv[3]);
        // Everything already present is recorded before mounting, so all the Existing records come
        // before any change.
        recordExisting("");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    fuse_operations operations{};
    operations.init = handler::initialise;
    operations.getattr = handler::getattr;
    operations.access = handler::access;
    operations.readlink = handler::readlink;
    operations.readdir = handler::readdir;
    operations.mkdir = handler::mkdir;
    operations.unlink = handler::unlink;
    operations.rmdir = handler::rmdir;
    operations.rename = handler::rename;
    operations.link = handler::link;
    operations.chmod = handler::chmod;
    operations.chown = handler::chown;
    operations.utimens = handler::utimens;
    operations.truncate = handler::truncate;
    operations.open = handler::open;
    operations.create = handler::create;
    operations.read = handler::read;
    operations.write = handler::write;
    operations.statfs = handler::statfs;
    operations.release = handler::release;
    operations.fsync = handler::fsync;
    operations.fsyncdir = handler::fsyncdir;
    operations.setxattr = handler::setxattr;
    operations.getxattr = handler::getxattr;
    operations.listxattr = handler::listxattr;
    operations.removexattr = handler::removexattr;

    // Foreground and single-threaded; the mount point and any further options follow.
    std::vector<char*> arguments{argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"), argv[2]};
    // Arguments after JOURNAL go on to FUSE as its own options.
    for (int i = 4; i < argc; ++i)
        arguments.push_back(argv[i]);
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
