// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dpi.h"

int scaled(int pixels, UINT dpi)
{
    // MulDiv rounds to the nearest: 13 pixels at 144 DPI is 19.5, given as 20.
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

RECT scaled(const shell::Box& box, UINT dpi)
{
    const int left = scaled(box.left, dpi);
    // Width and height are scaled on their own, not as scaled right minus scaled left.
    const int top = scaled(box.top, dpi);
    return RECT{left, top, left + scaled(box.width, dpi), top + scaled(box.height, dpi)};
}
