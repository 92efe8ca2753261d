// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputFile.h"

#include <cstdint>

namespace mailbox {

/// What List learns of the mailbox for Execute!: the file it read and that file's line count.
/// The window and the driver keep it beside the message table and hand it to the removal, which
/// reuses the count for a file of the same identity instead of counting again.
struct ScannedFile {
    FileIdentity identity;
    std::int64_t lines = -1; ///< -1 where no count may be reused
};

} // namespace mailbox
