// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/Rewritable.h"

#include "mailbox/base/Errors.h"
#include "mailbox/rewrite/KeptMetadata_posix.h"
#include "mailbox/rewrite/LeftoverNames.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace mailbox {

namespace {

/// The extended attribute that holds a file's access ACL.
constexpr const char* kAccessAcl = "system.posix_acl_access";
/// The one that holds its file capabilities, which the kernel takes away at every write and chown.
constexpr const char* kCapabilities = "security.capability";

std::string userText(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return std::string("user ") + found->pw_name;
    return "user " + std::to_string(uid);
}

std::string groupText(gid_t gid)
{
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return std::string("group ") + found->gr_name;
    return "group " + std::to_string(gid);
}

/// The reason given where the new file cannot have the mailbox's owner, group or both.
std::string ownershipNotKept(uid_t uid, gid_t gid, bool owner, bool group)
{
    if (owner && group)
        return "The mailbox's owner and group (" + userText(uid) + ", " + groupText(gid) + ") cannot be kept";
    if (owner)
        return "The mailbox's owner (" + userText(uid) + ") cannot be kept";
    return "The mailbox's group (" + groupText(gid) + ") cannot be kept";
}

std::string modeNotKept(mode_t mode)
{
    char bits[8];
    std::snprintf(bits, sizeof bits, "%04o", static_cast<unsigned>(mode & 07777));
    return std::string("The mailbox's permission bits (") + bits + ") cannot be kept";
}

constexpr std::string_view kAclNotKept = "The mailbox's access control list cannot be kept";
constexpr std::string_view kCapabilitiesNotKept = "The mailbox's file capabilities cannot be kept";

/// Where the process may not set it, what cannot be kept; any other failure is the system's own.
Error notKept(const std::filesystem::path& shownAs, const std::string& reason, int cause)
{
    return cannotCreate(shownAs, cause == EPERM ? reason : systemReason(cause));
}

/// Whether the process has the capability in effect (CAP_CHOWN, CAP_FSETID, CAP_SETFCAP).
bool hasCapability(int capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

bool inGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int at = 0; at < got; ++at)
        if (groups[static_cast<std::size_t>(at)] == gid)
            return true;
    return false;
}

/// Refuses where a new file in the folder will not have the mailbox's owner or group and the
/// process cannot give them to it. A new file gets the process's user, and its group, or the
/// folder's in a set-group-ID folder (or on a file system mounted to give it always); a file
/// system without owners of its own shows every file, the folder too, as one user's. Where the
/// folder has the mailbox's owner or group the new file may get it without a change, so the
/// file itself decides there (keepMetadata).
void refuseLostOwnership(const struct statx& file, const struct statx& folder, const std::filesystem::path& shownAs)
{
    const bool privileged = hasCapability(CAP_CHOWN);
    const bool ownerLost = file.stx_uid != ::geteuid() && file.stx_uid != folder.stx_uid && !privileged;
    const gid_t newGroup = (folder.stx_mode & S_ISGID) != 0 ? folder.stx_gid : ::getegid();
    const bool groupLost =
        file.stx_gid != newGroup && file.stx_gid != folder.stx_gid && !privileged && !inGroup(file.stx_gid);
    if (ownerLost || groupLost)
        throw cannotCreate(shownAs, ownershipNotKept(file.stx_uid, file.stx_gid, ownerLost, groupLost));
}

bool hasAttribute(const struct statx& status, std::uint64_t attribute)
{
    return (status.stx_attributes_mask & attribute) != 0 && (status.stx_attributes & attribute) != 0;
}

/// Refuses a mailbox that no rename may replace, for the flags of `what`, the file or its folder.
void refuseFixed(const struct statx& status, std::string_view what, std::string_view so,
                 const std::filesystem::path& shownAs)
{
    if (hasAttribute(status, STATX_ATTR_IMMUTABLE))
        throw cannotCreate(shownAs, std::string(what) + " is immutable" + std::string(so));
    if (hasAttribute(status, STATX_ATTR_APPEND))
        throw cannotCreate(shownAs, std::string(what) + " is append-only" + std::string(so));
}

bool isMountPoint(const struct statx& file, const struct statx& folder)
{
    // The kernel's own mark also finds a file bound from the same file system; where it is not
    // known, the device tells. Overlay's files may show their layer's device, so it comes second.
    if ((file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return file.stx_dev_major != folder.stx_dev_major || file.stx_dev_minor != folder.stx_dev_minor;
}

bool noAttribute(int error)
{
    return error == ENODATA || error == EOPNOTSUPP;
}

/// An extended attribute's value as `get` reads it (getxattr or fgetxattr on one file and name);
/// nothing where the file has none, or its file system no such attributes. Any other failure
/// refuses the rewrite with `reason`, where the process may not read it, or the system's own.
template <class Get>
std::optional<std::vector<char>> readAttribute(Get get, const std::filesystem::path& shownAs, std::string_view reason)
{
    const ssize_t size = get(nullptr, 0);
    std::vector<char> value(size > 0 ? static_cast<std::size_t>(size) : 0);
    const ssize_t got = size < 0 ? size : get(value.data(), value.size());
    if (got >= 0) {
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
    if (noAttribute(errno))
        return std::nullopt;
    throw notKept(shownAs, std::string(reason), errno);
}

std::optional<std::vector<char>> attributeOf(const std::filesystem::path& file, const char* name,
                                             const std::filesystem::path& shownAs, std::string_view reason)
{
    return readAttribute([&](char* into, std::size_t size) { return ::getxattr(file.c_str(), name, into, size); },
                         shownAs, reason);
}

std::optional<std::vector<char>> attributeOf(int fd, const char* name, const std::filesystem::path& shownAs,
                                             std::string_view reason)
{
    return readAttribute([&](char* into, std::size_t size) { return ::fgetxattr(fd, name, into, size); }, shownAs,
                         reason);
}

/// Copies the extended attributes other than the access ACL and the file capabilities (each kept
/// exactly, or refused) that the process may set.
void copyExtendedAttributes(const char* from, int toFd)
{
    const ssize_t listSize = ::listxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(listSize));
    const ssize_t got = ::listxattr(from, names.data(), names.size());
    for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        if (std::strcmp(name, kAccessAcl) == 0 || std::strcmp(name, kCapabilities) == 0)
            continue;
        const ssize_t valueSize = ::getxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(valueSize));
        const ssize_t read = ::getxattr(from, name, value.data(), value.size());
        if (read >= 0)
            ::fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(read), 0);
    }
}

/// Gives the new file the target's access ACL, or none where the target has none: a file made in
/// a folder with a default ACL starts with one that may let others read it.
void keepAccessAcl(const std::filesystem::path& target, int toFd, const std::filesystem::path& shownAs)
{
    if (const auto acl = attributeOf(target, kAccessAcl, shownAs, kAclNotKept)) {
        if (::fsetxattr(toFd, kAccessAcl, acl->data(), acl->size(), 0) != 0)
            throw notKept(shownAs, std::string(kAclNotKept), errno);
        return;
    }
    if (::fgetxattr(toFd, kAccessAcl, nullptr, 0) >= 0 && ::fremovexattr(toFd, kAccessAcl) != 0 &&
        !noAttribute(errno))
        throw notKept(shownAs, std::string(kAclNotKept), errno);
}

/// Gives the new file the target's file capabilities where it has any (a new file has none);
/// returns them, for the check that they stayed.
std::optional<std::vector<char>> keepCapabilities(const std::filesystem::path& target, int toFd,
                                                  const std::filesystem::path& shownAs)
{
    auto capabilities = attributeOf(target, kCapabilities, shownAs, kCapabilitiesNotKept);
    if (capabilities && ::fsetxattr(toFd, kCapabilities, capabilities->data(), capabilities->size(), 0) != 0)
        throw notKept(shownAs, std::string(kCapabilitiesNotKept), errno);
    return capabilities;
}

void statusOf(int fd, struct stat& status, const std::filesystem::path& shownAs)
{
    if (::fstat(fd, &status) != 0)
        throw cannotCreate(shownAs, systemReason(errno));
}

struct stat statusOf(const std::filesystem::path& target, const std::filesystem::path& shownAs)
{
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0)
        throw cannotCreate(shownAs, systemReason(errno));
    return status;
}

/// Gives the new file the original's permission bits, set-id bits included, where it has others.
void keepMode(int fd, const struct stat& original, const std::filesystem::path& shownAs)
{
    struct stat own {};
    statusOf(fd, own, shownAs);
    if ((own.st_mode & 07777) != (original.st_mode & 07777) && ::fchmod(fd, original.st_mode & 07777) != 0)
        throw notKept(shownAs, modeNotKept(original.st_mode), errno);
}

/// Refuses what the system quietly did not do: a set-group-ID bit is dropped for a group the
/// process is not in, some file systems ignore owners, and a write takes set-id bits and file
/// capabilities away.
void requireKept(int fd, const struct stat& original, const std::optional<std::vector<char>>& capabilities,
                 const std::filesystem::path& shownAs)
{
    struct stat own {};
    statusOf(fd, own, shownAs);
    if (own.st_uid != original.st_uid || own.st_gid != original.st_gid)
        throw cannotCreate(shownAs, ownershipNotKept(original.st_uid, original.st_gid, own.st_uid != original.st_uid,
                                                     own.st_gid != original.st_gid));
    if ((own.st_mode & 07777) != (original.st_mode & 07777))
        throw cannotCreate(shownAs, modeNotKept(original.st_mode));
    if (capabilities && attributeOf(fd, kCapabilities, shownAs, kCapabilitiesNotKept) != capabilities)
        throw cannotCreate(shownAs, std::string(kCapabilitiesNotKept));
}

} // namespace

void checkRewritable(const MailboxFile& mailbox)
{
    const std::filesystem::path& target = mailbox.resolved;
    const std::filesystem::path& shownAs = mailbox.given;
    struct statx file {};
    struct statx directory {};
    if (::statx(AT_FDCWD, target.c_str(), 0, STATX_BASIC_STATS, &file) != 0 ||
        ::statx(AT_FDCWD, mailbox.folder.c_str(), 0, STATX_BASIC_STATS, &directory) != 0)
        throw cannotCreate(shownAs, systemReason(errno));
    if (isMountPoint(file, directory))
        throw cannotCreate(shownAs, "The mailbox is a mount point and cannot be replaced");
    refuseFixed(file, "The mailbox", " and cannot be replaced", shownAs);
    refuseFixed(directory, "The mailbox's folder", ", so the mailbox cannot be replaced", shownAs);
    const long nameMax = ::pathconf(mailbox.folder.c_str(), _PC_NAME_MAX);
    const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : NAME_MAX;
    if (longestNameBeside(target) > limit)
        throw cannotCreate(shownAs, "The mailbox's name is too long for a temporary file beside it");
    // The rename needs only the folder's permission: refuse a mailbox the process may not write,
    // as opening it for writing would.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw cannotCreate(shownAs, systemReason(errno));
    refuseLostOwnership(file, directory, shownAs);
    // The new file has the mailbox's group by now, and the system drops a set-group-ID bit that a
    // process outside that group sets.
    if ((file.stx_mode & S_ISGID) != 0 && !inGroup(file.stx_gid) && !hasCapability(CAP_FSETID))
        throw cannotCreate(shownAs, modeNotKept(file.stx_mode));
    if (attributeOf(target, kCapabilities, shownAs, kCapabilitiesNotKept) && !hasCapability(CAP_SETFCAP))
        throw cannotCreate(shownAs, std::string(kCapabilitiesNotKept));
}

void keepMetadata(int fd, const std::filesystem::path& target, const std::filesystem::path& shownAs)
{
    const struct stat original = statusOf(target, shownAs);
    struct stat own {};
    statusOf(fd, own, shownAs);
    const bool owner = own.st_uid != original.st_uid;
    const bool group = own.st_gid != original.st_gid;
    if ((owner || group) && ::fchown(fd, owner ? original.st_uid : static_cast<uid_t>(-1),
                                     group ? original.st_gid : static_cast<gid_t>(-1)) != 0)
        throw notKept(shownAs, ownershipNotKept(original.st_uid, original.st_gid, owner, group), errno);
    // After the owner, which clears capabilities; the bits last, as a new ACL and chown clear set-id bits.
    copyExtendedAttributes(target.c_str(), fd);
    keepAccessAcl(target, fd, shownAs);
    const auto capabilities = keepCapabilities(target, fd, shownAs);
    keepMode(fd, original, shownAs);
    requireKept(fd, original, capabilities, shownAs);
}

void keepAfterWriting(int fd, const std::filesystem::path& target, const std::filesystem::path& shownAs)
{
    const struct stat original = statusOf(target, shownAs);
    const auto capabilities = keepCapabilities(target, fd, shownAs);
    keepMode(fd, original, shownAs);
    requireKept(fd, original, capabilities, shownAs);
}

} // namespace mailbox
