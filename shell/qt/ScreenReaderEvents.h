// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

/// The shortest time between two value changes of a progress bar that reach a screen reader:
/// about what readers expect of one, and what they keep up with on a loaded machine.
inline constexpr std::chrono::milliseconds kProgressEventInterval{1000};

/// Passes the window's accessibility events on to assistive technology with two changes: a check
/// list that gets the focus passes it on to its current row, so that the row is what a screen
/// reader speaks; and a progress bar's value changes come at most once an interval, the last one
/// held back until its interval has passed. Called once at program start, after any other
/// update handler is installed, which then gets the events in its stead.
void installScreenReaderEvents();
