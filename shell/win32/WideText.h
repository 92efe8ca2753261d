// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <string>
#include <string_view>

/// Text at the API's edge: the window's bytes become wide characters only where a call takes them.

/// UTF-8, as the core spells paths in its error texts and the shared texts are written.
std::wstring wideFromUtf8(std::string_view text);
/// The window's text, as GetWindowText gives it.
std::wstring windowText(HWND window);
