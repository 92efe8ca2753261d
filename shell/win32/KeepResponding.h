// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Tells the system that the window's thread is alive while a command runs, without taking
/// input: messages sent to its windows (a screen reader's WM_GETOBJECT, say) are answered, and
/// clicks and keys stay queued until the command ends. Without it a command of more than five
/// seconds gets the window reported as not responding and replaced by a frozen ghost.
void keepResponding();
