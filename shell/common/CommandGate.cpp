// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandGate.h"

#include <utility>

namespace shell {

// While shut, an action is queued only until a close or session end is queued; later arrivals are
// dropped, and both return false.
bool CommandGate::arrive(Arrival arrival, std::function<void()> action)
{
    if (!shut_) {
        action();
        return true;
    }
    if (!ending_)
        held_.push_back({arrival, std::move(action)});
    ending_ = ending_ || ends(arrival);
    return false;
}

CommandGate::Shut::Shut(CommandGate& gate) : gate_(gate)
{
    gate_.shut_ = true;
}

CommandGate::Shut::~Shut()
{
    gate_.open();
}

void CommandGate::open()
{
    shut_ = false;
    // Rechecks shut_ because a held action may start a command that shuts the gate again, leaving
    // the rest queued for that command's end.
    while (!shut_ && !held_.empty()) {
        const Held next = std::move(held_.front());
        held_.pop_front();
        // Running the queued close clears ending_.
        ending_ = ending_ && !ends(next.arrival);
        next.action();
    }
}

} // namespace shell
