// SPDX-License-Identifier: GPL-3.0-or-later
// powercut JOURNAL [PREFIXES]: for a power cut before the first change of a powerfs run and after
// each of its changes in turn, prints every distinct disk the cut may leave:
//   cut N           after the N-th change (0: before any); CHANGE names it
//   state CHOICES   one possible disk, and which pending changes it kept or lost
//   dir PATH        a directory on it
//   file SIZE CRC32 PATH   a file on it, its size and the CRC-32 of its bytes in hexadecimal
//   end
// PREFIXES bounds how many prefixes of one file's unsynced changes are tried (0, the default: all).

#include "Crc32.h"
#include "DiskModel.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>

namespace {

const char* nameOf(power::Kind kind)
{
    switch (kind) {
    case power::Kind::ExistingDirectory:
        return "existing-directory";
    case power::Kind::ExistingFile:
        return "existing-file";
    case power::Kind::Create:
        return "create";
    case power::Kind::MakeDirectory:
        return "mkdir";
    case power::Kind::Link:
        return "link";
    case power::Kind::Unlink:
        return "unlink";
    case power::Kind::Rename:
        return "rename";
    case power::Kind::Exchange:
        return "exchange";
    case power::Kind::Write:
        return "write";
    case power::Kind::Truncate:
        return "truncate";
    case power::Kind::SyncFile:
        return "sync-file";
    case power::Kind::SyncDirectory:
        return "sync-directory";
    case power::Kind::Attributes:
        return "attributes";
    }
    return "?";
}

std::string describe(const power::Operation& operation)
{
    std::string text = nameOf(operation.kind);
    if (!operation.path.empty())
        text += " " + operation.path;
    if (!operation.otherPath.empty())
        text += " " + operation.otherPath;
    if (operation.inode != 0)
        text += std::string(" inode ") + std::to_string(operation.inode);
    if (operation.kind == power::Kind::Write)
        text += std::string(" ") + std::to_string(operation.data.size()) + std::string(" bytes at ") +
                std::to_string(operation.offset);
    if (operation.kind == power::Kind::Truncate)
        text += std::string(" to ") + std::to_string(operation.offset);
    return text;
}

/// A file's size and CRC-32 by its state entry, kept from cut to cut: the same entry holds the same bytes.
using Signatures = std::map<power::StateEntry, std::pair<std::size_t, std::uint32_t>>;

void printStates(const power::DiskModel& model, std::size_t prefixes, Signatures& signatures)
{
    std::set<std::string> seen;
    model.forEachCrashState(prefixes, [&](const power::DiskState& state) {
        std::string listing;
        char line[64];
        for (const auto& [path, entry] : state.entries) {
            if (entry.directory) {
                listing += "dir " + path + "\n";
            } else {
                auto known = signatures.find(entry);
                if (known == signatures.end()) {
                    const std::string content = model.contentOf(entry);
                    known = signatures.emplace(entry, std::pair(content.size(), power::crc32(content))).first;
                }
                std::snprintf(line, sizeof line, "file %zu %08x ", known->second.first, known->second.second);
                listing += line + path + "\n";
            }
        }
        if (seen.insert(listing).second)
            std::printf("state %s\n%send\n", state.choices.c_str(), listing.c_str());
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s JOURNAL [PREFIXES]\n", argv[0]);
        return 2;
    }
    try {
        const std::size_t prefixes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
        power::DiskModel model;
        Signatures signatures;
        std::size_t changes = 0;
        const auto operations = power::readJournal(argv[1]);
        for (const auto& operation : operations) {
            if (power::changesSomething(operation.kind))
                break;
            model.apply(operation);
        }
        std::printf("cut 0 before any change\n");
        printStates(model, prefixes, signatures);
        for (const auto& operation : operations) {
            if (!power::changesSomething(operation.kind))
                continue;
            model.apply(operation);
            std::printf("cut %zu %s\n", ++changes, describe(operation).c_str());
            printStates(model, prefixes, signatures);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
