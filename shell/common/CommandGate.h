// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>

namespace shell {

/// The one place through which every action that may arrive while List or Execute! runs passes:
/// between commands it runs at once; while one runs, and until its error box (if any) is
/// dismissed, it is held and run after, in the order of arrival, as keys and clicks are.
class CommandGate {
public:
    /// What arrives. A close or the session's end ends the program: what arrives after one, while
    /// the gate is shut, is dropped.
    enum class Arrival { menuCommand, popupCommand, listAction, close, sessionEnd };

    /// Runs the action now, or holds or drops it while the gate is shut; returns whether it ran.
    bool arrive(Arrival arrival, std::function<void()> action);
    /// Whether a command holds the gate shut: from its start until its error box is dismissed.
    bool shut() const { return shut_; }

    /// Shuts the gate for its lifetime; at its end the gate opens and runs what was held. A held
    /// action that starts a command of its own leaves the rest held until that one's end, ahead
    /// of what arrives meanwhile. Held actions must not throw.
    class Shut {
    public:
        explicit Shut(CommandGate& gate);
        ~Shut();
        Shut(const Shut&) = delete;
        Shut& operator=(const Shut&) = delete;

    private:
        CommandGate& gate_;
    };

private:
    struct Held {
        Arrival arrival;
        std::function<void()> action;
    };

    static bool ends(Arrival arrival) { return arrival == Arrival::close || arrival == Arrival::sessionEnd; }
    void open();

    std::deque<Held> held_;
    bool shut_ = false;
    bool ending_ = false; ///< a close or the session's end is held
};

} // namespace shell
