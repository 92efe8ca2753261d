// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

/// Lists the file and rewrites it with nothing dropped, as Execute! does with no item checked.
void rewriteWhole(const std::filesystem::path& file);
