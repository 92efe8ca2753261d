// SPDX-License-Identifier: GPL-3.0-or-later
#include "WideText.h"

std::wstring wideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call, given no buffer, returns how many wide characters the text needs; the second
    // writes them, so "é" (two bytes) becomes one wchar_t.
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::wstring windowText(HWND window)
{
    // One more than the length leaves room for the null GetWindowTextW writes; the resize then
    // keeps only the characters it copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
