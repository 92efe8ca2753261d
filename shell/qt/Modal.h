// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QDialog;

/// Shows the dialog modally and returns its result. A stand-in, when a test installed one, gets
/// the dialog fully set up but not shown, plays the user on it and returns the result instead.
int runModal(QDialog& dialog);

using ModalStandIn = std::function<int(QDialog&)>;

/// Installs the stand-in for every following dialog; an empty one brings the real dialogs back.
void setModalStandIn(ModalStandIn standIn);
