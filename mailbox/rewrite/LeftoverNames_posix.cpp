// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/LeftoverNames.h"

#include <algorithm>
#include <string>

namespace mailbox {

namespace {

constexpr std::string_view kStem = ".quillmere-";
constexpr std::string_view kUnique = "XXXXXX"; ///< mkstemp puts ASCII letters and digits here
constexpr std::string_view kOld = ".old";

// Plain range checks, so the locale plays no part.
bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::filesystem::path temporaryPattern(const std::filesystem::path& target)
{
    // For example, target /m/inbox gives /m/.inbox.quillmere-XXXXXX.
    return target.parent_path() / ("." + target.filename().native() + std::string(kStem) + std::string(kUnique));
}

std::filesystem::path oldContentName(const std::filesystem::path& temporary)
{
    return temporary.native() + std::string(kOld);
}

std::filesystem::path keptName(const std::filesystem::path& temporary)
{
    return temporary.native() + ".kept";
}

std::size_t longestNameBeside(const std::filesystem::path& target)
{
    const std::filesystem::path temporary = temporaryPattern(target);
    // The pattern's six X bytes match the length of what mkstemp puts in their place, so these
    // lengths are the real names' lengths; the ".kept" name, at five bytes of suffix, is the
    // longest.
    return std::max({temporary.filename().native().size(), oldContentName(temporary).filename().native().size(),
                     keptName(temporary).filename().native().size()});
}

// Accepts "." + base + kStem + six ASCII letters or digits, then nothing or ".old". For example,
// ".inbox.quillmere-a1B2c3.old" matches, while the ".kept" name never does, so it is not tidied
// away.
bool isLeftoverName(std::string_view name, std::string_view base)
{
    if (!name.starts_with('.'))
        return false;
    name.remove_prefix(1);
    if (!name.starts_with(base))
        return false;
    name.remove_prefix(base.size());
    if (!name.starts_with(kStem))
        return false;
    name.remove_prefix(kStem.size());
    // Fewer bytes than this cannot hold the unique part.
    if (name.size() < kUnique.size())
        return false;
    for (std::size_t i = 0; i < kUnique.size(); ++i)
        if (!isAsciiAlnum(name[i]))
            return false;
    name.remove_prefix(kUnique.size());
    return name.empty() || name == kOld;
}

} // namespace mailbox
