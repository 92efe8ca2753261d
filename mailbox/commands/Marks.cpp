// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Marks.h"

namespace mailbox {

Marks ListControls::marks() const
{
    Marks marks{itemCount(), {}};
    marks.checked.reserve(static_cast<std::size_t>(marks.items));
    // Reads each index below itemCount() once, so checked has items entries; a count of zero or
    // less leaves it empty.
    for (std::int64_t index = 0; index < marks.items; ++index)
        marks.checked.push_back(isChecked(index));
    return marks;
}

} // namespace mailbox
