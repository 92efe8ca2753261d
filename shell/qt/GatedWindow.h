// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/CommandGate.h"

#include <functional>

class QWidget;

/// A window whose late actions pass its command gate.
class GatedWindow {
public:
    virtual shell::CommandGate& gate() = 0;

protected:
    ~GatedWindow() = default;
};

/// Passes the action through the gate of the window that holds the widget; runs it at once
/// where that window has none.
void passGate(QWidget& widget, shell::CommandGate::Arrival arrival, std::function<void()> action);
