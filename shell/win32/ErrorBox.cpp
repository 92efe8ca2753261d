// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include "Modal.h"
#include "WideText.h"

void showErrorBox(HWND window, std::string_view text)
{
    // The core's texts hold paths in UTF-8 on Windows.
    showMessageBox(window, wideFromUtf8(text).c_str(), L"Quillmere", MB_OK | MB_ICONSTOP);
}
