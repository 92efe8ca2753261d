// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeadlessControls.h"

#include <functional>

/// Headless controls that run an action once, at the first repaint after it is set: in the
/// removal, that falls after the mailbox was loaded and before the new content replaces it,
/// which is where another program's interference matters.
class InterruptingControls : public HeadlessControls {
public:
    void repaint(mailbox::Control control) override
    {
        HeadlessControls::repaint(control);
        if (interruption) {
            auto run = std::move(interruption);
            interruption = nullptr;
            run();
        }
    }

    std::function<void()> interruption;
};
