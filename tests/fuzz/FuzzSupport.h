// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FuzzInput.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// What the fuzz targets share: the input as a mailbox file, and checks that end the run.

/// Ends the run with the failed invariant's text when the condition is false, so that the
/// fuzzer keeps the input as a crash.
void require(bool condition, const char* invariant);

/// Writes the bytes as the mailbox file, in a directory of this process's own (on tmpfs where
/// there is one), removed at exit; returns the file's path.
const std::filesystem::path& writeMailbox(std::string_view bytes);

std::string readFile(const std::filesystem::path& file);
