// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <functional>
#include <string>

/// Changes a control without painting it: static controls paint a new text, and progress bars
/// a new position, at once. The control is marked for painting instead, so its next repaint
/// (or the message loop, when no command runs) shows the change.
void changeWithoutPainting(HWND control, const std::function<void()>& change);

/// Sets a label's text without painting it and sizes the label to the text in its font.
void setLabelText(HWND label, const std::wstring& text);
