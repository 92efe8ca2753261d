// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfilesIni.h"

#include <fstream>

namespace shell {

namespace {

std::string trimmed(const std::string& text)
{
    // Also strips CR, which the binary read leaves at the end of each line of a file with Windows
    // line endings; a line that is all white space becomes empty.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string valueOf(const IniSection& section, const std::string& name)
{
    const auto found = section.values.find(name);
    return found == section.values.end() ? std::string() : found->second;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::vector<IniSection> readProfilesIni(const std::filesystem::path& path)
{
    std::vector<IniSection> sections;
    // If the file is missing or unreadable, getline fails at once and the result is empty.
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // For example, "[Profile0]" becomes the section "Profile0"; white space inside the
            // brackets is kept.
            sections.push_back(IniSection{line.substr(1, line.size() - 2), {}});
        } else if (const auto equals = line.find('='); equals != std::string::npos && equals > 0 && !sections.empty()) {
            // For a key that appears twice in one section, the later value wins.
            sections.back().values[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
        }
    }
    return sections;
}

// Thunderbird since version 68 names each installation's profile in an [Install...] section;
// older ones mark it with Default=1; with neither, the first profile listed is the one
// Thunderbird starts with.
std::string defaultProfilePath(const std::vector<IniSection>& sections)
{
    for (const IniSection& section : sections) {
        // The first Install section with a non-empty Default wins over every Profile section.
        if (startsWith(section.name, "Install") && !valueOf(section, "Default").empty())
            return valueOf(section, "Default");
    }
    const IniSection* first = nullptr;
    for (const IniSection& section : sections) {
        // Only Profile sections with a non-empty Path are counted.
        if (!startsWith(section.name, "Profile") || valueOf(section, "Path").empty())
            continue;
        // Default must be exactly "1"; "true" or " 1" do not match.
        if (valueOf(section, "Default") == "1")
            return valueOf(section, "Path");
        if (!first)
            first = &section;
    }
    // Empty when no Profile section has a Path.
    return first ? valueOf(*first, "Path") : std::string();
}

} // namespace shell
