// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenDialog.h"

#include "Modal.h"

#include <vector>

OpenDialog::OpenDialog(std::filesystem::path initialDirectory) : initialDirectory_(std::move(initialDirectory)) {}

bool OpenDialog::execute(HWND owner)
{
    // Room for the longest path the dialog can give back; it starts with the kept name, which
    // also makes the dialog open in that name's folder.
    std::vector<wchar_t> file(32768, L'\0');
    fileName_.native().copy(file.data(), file.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initialDirectory_.empty() ? nullptr : initialDirectory_.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!showOpenDialog(dialog) || file[0] == L'\0')
        return false;
    fileName_ = file.data();
    return true;
}
