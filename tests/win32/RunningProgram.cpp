// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningProgram.h"

#include "Remote.h"

#include <string>

RunningProgram::RunningProgram()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring program = besideThisProgram(L"quillmere.exe");
    // On failure process_ stays zeroed, so window_ stays null and the destructor returns at once.
    if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        return;
    waitFor([&] { return (window_ = findWindow(L"Tmain", nullptr, process_.dwProcessId)) != nullptr; });
}

RunningProgram::~RunningProgram()
{
    if (!process_.hProcess)
        return;
    // A zero timeout only polls; a program still running is ended with code 99, then given up to
    // five seconds to exit.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}
