// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskModel.h"

#include <algorithm>
#include <stdexcept>

namespace power {

namespace {

/// Past this many directory changes pending at once the 2^n subsets are too many to try.
constexpr std::size_t kMaxPendingEntries = 16;

} // namespace

std::string parentOf(const std::string& path)
{
    // "a/f" gives "a" and a name without a slash gives "", the root's path, so a change in the
    // root waits on syncDirectory("").
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void DiskModel::addEntryChange(std::vector<std::pair<std::string, std::uint64_t>> bindings, std::string what)
{
    EntryChange change{std::move(bindings), {}, std::move(what)};
    // The set holds each parent once: a rename inside "a" waits on "a" alone, one from "a" to "b"
    // on both.
    for (const auto& binding : change.bindings)
        change.unsyncedDirectories.insert(parentOf(binding.first));
    pendingEntries_.push_back(std::move(change));
}

void DiskModel::apply(const Operation& operation)
{
    switch (operation.kind) {
    case Kind::ExistingDirectory:
        directories_.insert(operation.inode);
        // The root, given an empty path, gets no name, so no crash state lists it.
        if (!operation.path.empty())
            durableNames_[operation.path] = operation.inode;
        break;
    case Kind::ExistingFile:
        durableNames_[operation.path] = operation.inode;
        files_[operation.inode] = FileData{operation.data, ++lastVersion_, {}};
        break;
    case Kind::Create:
        // A new file's empty content counts as durable at once; only its name waits for a
        // directory sync.
        files_[operation.inode] = FileData{{}, ++lastVersion_, {}};
        addEntryChange({{operation.path, operation.inode}}, "create " + operation.path);
        break;
    case Kind::MakeDirectory:
        directories_.insert(operation.inode);
        addEntryChange({{operation.path, operation.inode}}, "mkdir " + operation.path);
        break;
    case Kind::Link:
        // A link only binds a name to the inode, so both names reach the same FileData.
        addEntryChange({{operation.path, operation.inode}}, "link " + operation.path);
        break;
    case Kind::Unlink:
        addEntryChange({{operation.path, 0}}, "unlink " + operation.path);
        break;
    case Kind::Rename:
        // Unbinding the old name and binding the new go into one EntryChange, so a crash keeps
        // both or neither.
        addEntryChange({{operation.path, 0}, {operation.otherPath, operation.inode}},
                       "rename " + operation.path + " to " + operation.otherPath);
        break;
    case Kind::Exchange:
        addEntryChange({{operation.path, operation.otherInode}, {operation.otherPath, operation.inode}},
                       "exchange " + operation.path + " and " + operation.otherPath);
        break;
    case Kind::Write:
        files_[operation.inode].pending.push_back({false, operation.offset, operation.data});
        break;
    case Kind::Truncate:
        files_[operation.inode].pending.push_back({true, operation.offset, {}});
        break;
    case Kind::SyncFile: {
        FileData& file = files_[operation.inode];
        // With nothing pending the version stays, so an idle sync does not make equal contents
        // compare as different entries.
        if (file.pending.empty())
            break;
        for (const auto& change : file.pending)
            applyChange(file.durable, change, change.bytes.size());
        file.pending.clear();
        file.version = ++lastVersion_;
        break;
    }
    case Kind::SyncDirectory:
        // A change turns durable only when its last unsynced directory is synced; ready changes
        // are replayed in the order made, so among them a later binding of a name wins.
        for (auto change = pendingEntries_.begin(); change != pendingEntries_.end();) {
            change->unsyncedDirectories.erase(operation.path);
            if (!change->unsyncedDirectories.empty()) {
                ++change;
                continue;
            }
            for (const auto& [name, inode] : change->bindings) {
                if (inode != 0)
                    durableNames_[name] = inode;
                else
                    durableNames_.erase(name);
            }
            change = pendingEntries_.erase(change);
        }
        break;
    case Kind::Attributes:
        break;
    }
}

void DiskModel::applyChange(std::string& content, const DataChange& change, std::size_t bytes)
{
    // A truncation ignores bytes; a write copies only the first bytes of its data, fewer than all
    // for a torn write.
    if (change.truncation) {
        content.resize(change.offset);
        return;
    }
    // Growing fills with zero bytes: "old" written at 5 with "x" grows to six bytes, two zeros
    // before the x.
    if (content.size() < change.offset + bytes)
        content.resize(change.offset + bytes);
    std::copy_n(change.bytes.begin(), bytes, content.begin() + static_cast<std::ptrdiff_t>(change.offset));
}

std::vector<DiskModel::Prefix> DiskModel::prefixesOf(const FileData& file, std::size_t limit)
{
    // Multiples of a power of two, and all: the same prefixes come back at the next cut, so that a
    // caller may keep what it learnt of their content.
    const std::size_t count = file.pending.size();
    std::size_t stride = 1;
    // The stride doubles until its multiples up to count, plus count, fit in limit; a limit under
    // 2 keeps every prefix. With 9 pending and limit 3, strides 1, 2 and 4 give 10, 6 and 4
    // prefixes, and stride 8 gives 0, 8 and 9.
    while (limit >= 2 && count / stride + 1 + (count % stride != 0 ? 1 : 0) > limit)
        stride *= 2;
    std::vector<std::size_t> wholes;
    for (std::size_t whole = 0; whole <= count; whole += stride)
        wholes.push_back(whole);
    if (wholes.back() != count)
        wholes.push_back(count);
    std::vector<Prefix> prefixes;
    for (const std::size_t whole : wholes) {
        prefixes.push_back({whole, false});
        // Only a write of two bytes or more is torn, so its half is neither empty nor whole; a
        // truncation is never torn.
        if (whole < count && !file.pending[whole].truncation && file.pending[whole].bytes.size() >= 2)
            prefixes.push_back({whole, true});
    }
    return prefixes;
}

std::string DiskModel::contentOf(const StateEntry& entry) const
{
    // at() throws for an inode with no FileData, such as a directory's, so only file entries may
    // be passed.
    const FileData& file = files_.at(entry.inode);
    std::string content = file.durable;
    for (std::size_t i = 0; i < entry.whole; ++i)
        applyChange(content, file.pending[i], file.pending[i].bytes.size());
    // The torn write keeps size/2 bytes: "NEW!" over "old" keeps "NE", giving "NEd".
    if (entry.halfOfNext)
        applyChange(content, file.pending[entry.whole], file.pending[entry.whole].bytes.size() / 2);
    return content;
}

void DiskModel::forEachCrashState(std::size_t prefixesPerFile, const std::function<void(const DiskState&)>& visit) const
{
    // Every subset of the pending changes is tried, 2^n of them, so more than 16 throws rather
    // than trying 2^17 or more per cut.
    if (pendingEntries_.size() > kMaxPendingEntries)
        throw std::runtime_error("too many directory changes pending at once to try every subset");
    // Bit i of kept says whether pendingEntries_[i] survives; kept ones are replayed over a copy
    // of the durable names in the order made.
    for (std::uint64_t kept = 0; kept < (std::uint64_t{1} << pendingEntries_.size()); ++kept) {
        std::map<std::string, std::uint64_t> names = durableNames_;
        std::string choices;
        for (std::size_t i = 0; i < pendingEntries_.size(); ++i) {
            const bool keep = (kept >> i & 1) != 0;
            choices += (keep ? "kept " : "lost ") + pendingEntries_[i].what + "; ";
            if (!keep)
                continue;
            for (const auto& [name, inode] : pendingEntries_[i].bindings) {
                if (inode != 0)
                    names[name] = inode;
                else
                    names.erase(name);
            }
        }

        // The files that these names reach whose data is not all durable, and the ways each may be torn.
        std::vector<std::uint64_t> torn;
        std::vector<std::vector<Prefix>> options;
        for (const auto& [name, inode] : names) {
            const auto file = files_.find(inode);
            // A file reached by two names is listed once, so both names share one prefix; names
            // with nothing unsynced add no option.
            if (file != files_.end() && !file->second.pending.empty() &&
                std::find(torn.begin(), torn.end(), inode) == torn.end()) {
                torn.push_back(inode);
                options.push_back(prefixesOf(file->second, prefixesPerFile));
            }
        }

        // choice counts in mixed radix, digit i running over options[i], so every combination of
        // prefixes is visited once.
        std::vector<std::size_t> choice(torn.size(), 0);
        for (;;) {
            DiskState state;
            state.choices = choices;
            std::map<std::uint64_t, Prefix> prefixes;
            for (std::size_t i = 0; i < torn.size(); ++i) {
                const Prefix prefix = options[i][choice[i]];
                prefixes[torn[i]] = prefix;
                state.choices += std::string("inode ") + std::to_string(torn[i]) + " keeps " +
                                 std::to_string(prefix.whole) + (prefix.halfOfNext ? " and a half" : "") + " of " +
                                 std::to_string(files_.at(torn[i]).pending.size()) + " unsynced changes; ";
            }
            for (const auto& [name, inode] : names) {
                StateEntry entry;
                entry.inode = inode;
                entry.directory = directories_.count(inode) != 0;
                // A name whose inode has no FileData, such as a directory, keeps version 0 and no
                // prefix.
                if (const auto file = files_.find(inode); file != files_.end()) {
                    entry.version = file->second.version;
                    if (const auto prefix = prefixes.find(inode); prefix != prefixes.end()) {
                        entry.whole = prefix->second.whole;
                        entry.halfOfNext = prefix->second.halfOfNext;
                    }
                }
                state.entries.emplace(name, entry);
            }
            visit(state);

            std::size_t digit = 0;
            // The lowest digit is bumped and carries while it wraps; a carry out of the last digit
            // ends the loop, and with no torn file the state is visited once.
            while (digit < choice.size() && ++choice[digit] == options[digit].size())
                choice[digit++] = 0;
            if (digit == choice.size())
                break;
        }
    }
}

} // namespace power
