// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include "Modal.h"
#include "WideText.h"
#include "mailbox/Errors.h"

void showErrorBox(HWND window, std::string_view message)
{
    // The core's texts hold paths in UTF-8 on Windows.
    const std::wstring text = wideFromUtf8(mailbox::errorBoxText(message));
    showMessageBox(window, text.c_str(), L"Quillmere", MB_OK | MB_ICONSTOP);
}
