// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/lines/InputFile.h"

#include <cstdint>

namespace mailbox {

/// What List learns of the mailbox for Execute!: its identity and line count, so that the
/// removal need not count the same file again.
struct ScannedFile {
    FileIdentity identity;
    std::int64_t lines = -1; ///< -1 where no count may be reused
};

} // namespace mailbox
