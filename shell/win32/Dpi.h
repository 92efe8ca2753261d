// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include "common/Layout.h"

/// Pixels at 96 pixels per inch, the unit of the layout, as pixels at that many per inch.
int scaled(int pixels, UINT dpi);
/// The box's place and size at that many pixels per inch.
RECT scaled(const shell::Box& box, UINT dpi);
