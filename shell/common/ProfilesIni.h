// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace shell {

/// One [section] of an ini file with its name=value lines, spaces around both trimmed.
struct IniSection {
    std::string name;                          ///< the text between the brackets
    std::map<std::string, std::string> values; ///< the value of each name; the last line wins
};

/// The sections of an ini file in file order; nothing when it cannot be read.
std::vector<IniSection> readProfilesIni(const std::filesystem::path& path);

/// The path of the default profile as profiles.ini spells it, empty when it names none.
std::string defaultProfilePath(const std::vector<IniSection>& sections);

} // namespace shell
