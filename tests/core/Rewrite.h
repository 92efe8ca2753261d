// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& directory);

/// Lists the file and rewrites it with nothing dropped, as Execute! does with no item checked.
void rewriteWhole(const std::filesystem::path& file);
