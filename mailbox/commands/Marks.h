// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Controls.h"

#include <cstdint>
#include <vector>

namespace mailbox {

/// The list's check marks as Execute! takes them when it starts: the number of items and each
/// one's mark. The removal decides from this copy alone, so nothing done to the list while it
/// runs changes what it does.
struct Marks {
    std::int64_t items = 0;
    std::vector<bool> checked; ///< by item index; an item beyond it is unchecked

    bool isChecked(std::int64_t index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < checked.size() &&
               checked[static_cast<std::size_t>(index)];
    }
};

/// A window's own controls: what the core fills and paints, and the list whose marks a command
/// copies on the window's thread as it starts.
class ListControls : public Controls {
public:
    virtual std::int64_t itemCount() const = 0;
    virtual bool isChecked(std::int64_t index) const = 0; ///< 0 <= index < itemCount()

    /// The marks as they are now.
    Marks marks() const;
};

} // namespace mailbox
