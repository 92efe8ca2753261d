// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a file open as another Windows program would, until its standard input ends:
//   holder writing FILE   open for writing, sharing everything
//   holder reading FILE   open for reading, shared for reading only (no delete sharing)
// Prints "held" once the file is open; exit status 2 when it cannot be opened.

#include <cstdio>
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const bool writing = std::wcscmp(argv[1], L"writing") == 0;
    const DWORD access = writing ? GENERIC_WRITE : GENERIC_READ;
    const DWORD sharing = writing ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ;
    const HANDLE file = ::CreateFileW(argv[2], access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    ::CloseHandle(file);
    return 0;
}
