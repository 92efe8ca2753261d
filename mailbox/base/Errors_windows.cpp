// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/PlatformText.h"

#include "mailbox/base/WindowsApi.h"

namespace mailbox {

std::string systemText(int errorCode)
{
    // The system's text in UTF-8, as the paths are, rather than in the ANSI code page.
    wchar_t* text = nullptr;
    // The system allocates the text into text, hence the pointer-to-pointer cast and the LocalFree
    // that follows.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string reason;
    // Zero length means the system has no text for the code; the reason stays empty.
    if (length > 0) {
        // The first call measures the UTF-8 bytes and the second fills them; passing length, not
        // -1, leaves no terminating null in the string.
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr, nullptr);
    }
    ::LocalFree(text);
    return reason;
}

std::string pathBytes(const std::filesystem::path& path)
{
    // u8string gives char8_t bytes, copied one for one into a std::string.
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace mailbox
