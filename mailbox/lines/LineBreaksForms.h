// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each form of the line-break loops, for the tests that hold them against each other; the
// library calls LineBreaks.h. Not part of the library's interface.

#include "mailbox/lines/LineBreaks.h"

#include <span>

namespace mailbox {

/// The forms this build and processor have, the plainest first; lineBreaks() is the last.
std::span<const LineBreakForm> lineBreakForms();

} // namespace mailbox
