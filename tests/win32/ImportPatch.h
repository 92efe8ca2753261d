// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

/// Points this program's imports of a system function at a stand-in while it lives, as a
/// preloaded library does on Linux: the core and the window, linked into the test, call it then.
class ImportPatch {
public:
    /// `dll` as the program imports it ("KERNEL32.dll"); the function must be imported by name.
    ImportPatch(const char* dll, const char* function, void* standIn);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    /// The system's own function.
    template <class Function> Function original() const { return reinterpret_cast<Function>(original_); }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
