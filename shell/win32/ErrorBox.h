// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <string_view>

/// The application's error box, modal over the window: the stop icon, one OK button, the
/// caption "Quillmere", and the text as it stands.
void showErrorBox(HWND window, std::string_view text);
