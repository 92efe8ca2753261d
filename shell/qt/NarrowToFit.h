// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;

/// Narrows the stretch of the label's font until its text fits in the width, and sizes the label
/// to its text. A font that fits keeps its stretch.
void narrowToFit(QLabel& label, int width);
