// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

/// The program beside this one (quillmere.exe), started as a process of its own with its window
/// found; it is ended when this goes, if it still runs.
class RunningProgram {
public:
    RunningProgram();
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    HWND window() const { return window_; } ///< null when the program did not start or show it
    HANDLE process() const { return process_.hProcess; }
    DWORD id() const { return process_.dwProcessId; }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};
