// SPDX-License-Identifier: GPL-3.0-or-later
#include "Progress.h"

namespace mailbox {

int progressPosition(std::int64_t lineNumber, std::int64_t lineCount)
{
    return static_cast<int>(lineNumber * 100 / lineCount);
}

// 1000 lines give every_ = 999 / 100 = 9.
RepaintCadence::RepaintCadence(std::int64_t lineCount) : every_((lineCount - 1) / 100) {}

} // namespace mailbox
