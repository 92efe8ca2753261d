// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include "Wiadomosc.h"
#include <system_error>

#ifdef _WIN32
#include "WindowsApi.h"
#endif

namespace mailbox {

namespace {

// Builds the message as what, the full path in quotes, then the reason. For example: Cannot open
// file "/tmp/a". Not enough free space.
std::string fileError(std::string_view what, const std::filesystem::path& path, std::string_view reason)
{
    std::string text(what);
    text += " \"";
    text += fullPathText(path);
    text += "\". ";
    text += reason;
    return text;
}

// Control bytes, spaces, DEL and periods are trimmed, so a system reason ends without a newline or
// a final period.
bool isTrimmedFromReason(unsigned char c)
{
    return c <= ' ' || c == '.' || c == 0x7f;
}

} // namespace

Error cannotOpen(const std::filesystem::path& path, std::string_view reason)
{
    return Error(fileError("Cannot open file", path, reason));
}

Error cannotCreate(const std::filesystem::path& path, std::string_view reason)
{
    return Error(fileError("Cannot create file", path, reason));
}

Error notEnoughSpace(const std::filesystem::path& path)
{
    return cannotCreate(path, "Not enough free space");
}

Error streamReadError()
{
    return Error("Stream read error");
}

Error streamWriteError()
{
    return Error("Stream write error");
}

Error listIndexOutOfBounds(std::int64_t index)
{
    return Error("List index out of bounds (" + std::to_string(index) + ")");
}

Error tooManyMessages()
{
    // The limit appears twice in the message.
    return Error("The mailbox holds more than " + std::to_string(kMaxMessages) + " messages; only the first " +
                 std::to_string(kMaxMessages) + " are listed");
}

std::string systemReason(int errorCode)
{
#ifdef _WIN32
    // The system's text in UTF-8, as the paths are, rather than in the ANSI code page.
    wchar_t* text = nullptr;
    // FormatMessageW allocates the wide text itself, and LocalFree releases it afterwards.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<LPWSTR>(&text), 0,
                                          nullptr);
    std::string reason;
    if (length > 0) {
        // The first call only measures the UTF-8 size, and the second call converts into a string
        // of that size. When the lookup gives no text, the reason stays empty.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr, nullptr);
    }
    ::LocalFree(text);
#else
    std::string reason = std::system_category().message(errorCode);
#endif
    // Trailing bytes are trimmed on both platforms.
    while (!reason.empty() && isTrimmedFromReason(static_cast<unsigned char>(reason.back())))
        reason.pop_back();
    return reason;
}

std::string fullPathText(const std::filesystem::path& path)
{
    // An empty path gives an empty text.
    if (path.empty())
        return {};
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored);
    // When absolute fails, the given path is used as it stands. The path is then normalised
    // lexically, which removes "." and ".." parts.
    if (full.empty())
        full = path;
#ifdef _WIN32
    const std::u8string bytes = full.lexically_normal().u8string();
    return std::string(bytes.begin(), bytes.end());
#else
    return full.lexically_normal().native();
#endif
}

// A period is added when the last byte is above '.', as letters, digits and UTF-8 bytes are. So
// "Stream read error" becomes "Stream read error.", while a text ending in '.', a space or '!' is
// left as it is.
std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace mailbox
