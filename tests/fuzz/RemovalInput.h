// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FuzzInput.h"

#include <cstddef>
#include <string>
#include <vector>

// How a removal fuzz input reads: nine control bytes, then the mailbox's bytes.

inline constexpr std::size_t kRemovalControlBytes = 9;

/// The payload, after 300 lines where bit 2 of control byte 0 asks for them, so that progress
/// is repainted only every few lines and dropped bodies are passed over in bulk.
std::string removalMailbox(const FuzzInput& input);

/// Control byte 0 chooses the marks (its two low bits): none, all, or item k checked where
/// bit k % 64 of the next eight bytes is set.
std::vector<bool> removalMarks(const FuzzInput& input, std::size_t items);
