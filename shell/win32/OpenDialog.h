// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <filesystem>

/// The open-file dialog: modal over the window, no file-type filter, no default extension, no
/// title of its own, the system's default options. It keeps the file name of its last
/// confirmed choice and shows it again when it opens.
class OpenDialog {
public:
    explicit OpenDialog(std::filesystem::path initialDirectory);

    /// Shows the dialog; true when the user confirmed a file name, which fileName() then holds.
    bool execute(HWND owner);

    const std::filesystem::path& fileName() const { return fileName_; } ///< empty before the first confirmed choice

private:
    std::filesystem::path initialDirectory_;
    std::filesystem::path fileName_;
};
