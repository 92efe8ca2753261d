// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/Heartbeat.h"

#include <string_view>

namespace mailbox {

/// The labels that the scan and the removal write to.
enum class Label { ilosc, procent, z };

/// The controls that the scan and the removal repaint while they run.
enum class Control { ProgressBar1, procent, z };

template <class T> T& byLabel(Label which, T& ilosc, T& procent, T& z)
{
    switch (which) {
    case Label::ilosc:
        return ilosc;
    case Label::procent:
        return procent;
    case Label::z:
        break;
    }
    return z;
}

template <class T> T& byControl(Control which, T& ProgressBar1, T& procent, T& z)
{
    switch (which) {
    case Control::ProgressBar1:
        return ProgressBar1;
    case Control::procent:
        return procent;
    case Control::z:
        break;
    }
    return z;
}

/// The message list, the progress bar and its labels, as the scan and the removal see them:
/// they fill the list and set and paint the progress, and read nothing back but the bar's
/// position. Nothing here throws but the platform's own errors.
class Controls : public Heartbeat {
public:
    virtual ~Controls() = default;

    virtual void clearItems() = 0;
    virtual void addItem(std::string_view text) = 0; ///< appended unchecked and unselected

    virtual void setPosition(int position) = 0; ///< 0 to 100
    virtual int position() const = 0;
    virtual void setCaption(Label label, std::string_view text) = 0;

    /// Paints the control at once, showing the values set so far; nothing else of the window
    /// paints while a command runs.
    virtual void repaint(Control control) = 0;
};

} // namespace mailbox
