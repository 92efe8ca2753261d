// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatedWindow.h"

#include <QWidget>

// Only a top-level window that also derives from GatedWindow queues the action at its gate; any
// other runs it now.
void passGate(QWidget& widget, shell::CommandGate::Arrival arrival, std::function<void()> action)
{
    if (auto* window = dynamic_cast<GatedWindow*>(widget.window()))
        window->gate().arrive(arrival, std::move(action));
    else
        action();
}
