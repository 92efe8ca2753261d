// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: the input as a mailbox file, and checks that end the run.

/// Ends the run with the failed invariant's text when the condition is false, so that the
/// fuzzer keeps the input as a crash.
void require(bool condition, const char* invariant);

/// Writes the bytes as the mailbox file, in a directory of this process's own (on tmpfs where
/// there is one), removed at exit; returns the file's path.
const std::filesystem::path& writeMailbox(std::string_view bytes);

std::string readFile(const std::filesystem::path& file);

/// The input split into a control part, whose bytes choose how the target runs, and the rest.
struct FuzzInput {
    FuzzInput(const std::uint8_t* data, std::size_t size, std::size_t controlBytes);

    std::uint8_t control(std::size_t index) const; ///< 0 where the input was too short
    std::string_view payload;

private:
    std::vector<std::uint8_t> control_;
};
