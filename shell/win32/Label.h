#pragma once

#include "Win32.h"

#include <string>

/// Sets a label's text and sizes the label to it in the label's font, without painting it: the
/// label is painted with its next repaint, or by the message loop when no command runs.
void setLabelText(HWND label, const std::wstring& text);
