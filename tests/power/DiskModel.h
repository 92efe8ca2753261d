// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Journal.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace power {

/// What one name holds on a disk after a power cut: a directory, or a file's durable content
/// with a prefix of its unsynced changes. Equal entries of one model hold equal bytes.
struct StateEntry {
    bool directory = false;
    std::uint64_t inode = 0;
    std::uint64_t version = 0; ///< which durable content: it changes with each sync of the file
    std::size_t whole = 0;     ///< how many unsynced changes are kept whole
    bool halfOfNext = false;   ///< whether the first half of the next write is kept too

    auto operator<=>(const StateEntry&) const = default;
};

/// One disk a power cut may leave: every name and what it holds, and the choices that made it.
struct DiskState {
    std::map<std::string, StateEntry> entries;
    std::string choices; ///< which pending changes were kept or lost, for a failure's message
};

/// The rules of a careful POSIX file system, and no more: a file's data is durable once the
/// file is synced; a directory entry once its directory is synced (both directories for a
/// rename between two); a rename or an exchange is kept or lost whole. Whatever is not yet
/// durable may survive a power cut or not, each pending directory change on its own, and each
/// file's unsynced changes as a prefix of them, the last kept write perhaps torn in half.
class DiskModel {
public:
    void apply(const Operation& operation);

    /// Calls visit with every disk the model allows if the power went now. prefixesPerFile bounds
    /// how many prefixes of one file's unsynced changes are tried, spread evenly, none and all
    /// among them; 0 tries every one.
    void forEachCrashState(std::size_t prefixesPerFile, const std::function<void(const DiskState&)>& visit) const;
    /// The bytes of a file entry of a state that forEachCrashState gave, before the next apply().
    std::string contentOf(const StateEntry& entry) const;

private:
    /// An unsynced write, or a truncation to offset.
    struct DataChange {
        bool truncation = false;
        std::uint64_t offset = 0;
        std::string bytes;
    };
    struct FileData {
        std::string durable;
        std::uint64_t version = 0;
        std::vector<DataChange> pending;
    };
    /// An unsynced directory change: the names it binds (to inode 0: unbinds) and the directories
    /// that must still be synced before it is durable.
    struct EntryChange {
        std::vector<std::pair<std::string, std::uint64_t>> bindings;
        std::set<std::string> unsyncedDirectories;
        std::string what;
    };
    /// How much of a file's unsynced changes a crash state keeps.
    struct Prefix {
        std::size_t whole = 0;
        bool halfOfNext = false;
    };

    void addEntryChange(std::vector<std::pair<std::string, std::uint64_t>> bindings, std::string what);
    static void applyChange(std::string& content, const DataChange& change, std::size_t bytes);
    static std::vector<Prefix> prefixesOf(const FileData& file, std::size_t limit);

    std::map<std::string, std::uint64_t> durableNames_; ///< path to inode, as on the disk
    std::set<std::uint64_t> directories_;
    std::map<std::uint64_t, FileData> files_;
    std::vector<EntryChange> pendingEntries_; ///< in the order they were made
    std::uint64_t lastVersion_ = 0;
};

/// The directory that holds a path's entry ("" for the root).
std::string parentOf(const std::string& path);

} // namespace power
