// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include "common/Layout.h"

/// Layout pixels (at 96 per inch) at `dpi`.
int scaled(int pixels, UINT dpi);
RECT scaled(const shell::Box& box, UINT dpi);
