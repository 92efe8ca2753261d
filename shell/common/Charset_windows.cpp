// SPDX-License-Identifier: GPL-3.0-or-later
#include "Charset.h"
#include "mailbox/base/Ascii.h"

#include <algorithm>
#include <array>
#include <windows.h>

namespace shell {

namespace {

constexpr UINT kAsciiCodePage = 20127;

struct CodePage {
    std::string_view charset; ///< the charset's name as mail spells it, lower case
    UINT number;              ///< the Windows code page that converts it
};

// Windows converts by code page number; these are the charsets that mail commonly names.
constexpr std::array kCodePages{
    CodePage{"us-ascii", kAsciiCodePage},
    CodePage{"utf-8", CP_UTF8},
    CodePage{"iso-8859-1", 28591},
    CodePage{"iso-8859-2", 28592},
    CodePage{"iso-8859-3", 28593},
    CodePage{"iso-8859-4", 28594},
    CodePage{"iso-8859-5", 28595},
    CodePage{"iso-8859-6", 28596},
    CodePage{"iso-8859-7", 28597},
    CodePage{"iso-8859-8", 28598},
    CodePage{"iso-8859-9", 28599},
    CodePage{"iso-8859-13", 28603},
    CodePage{"iso-8859-15", 28605},
    CodePage{"windows-1250", 1250},
    CodePage{"windows-1251", 1251},
    CodePage{"windows-1252", 1252},
    CodePage{"windows-1253", 1253},
    CodePage{"windows-1254", 1254},
    CodePage{"windows-1255", 1255},
    CodePage{"windows-1256", 1256},
    CodePage{"windows-1257", 1257},
    CodePage{"windows-1258", 1258},
    CodePage{"koi8-r", 20866},
    CodePage{"koi8-u", 21866},
    CodePage{"gb2312", 936},
    CodePage{"gbk", 936},
    CodePage{"gb18030", 54936},
    CodePage{"big5", 950},
    CodePage{"shift_jis", 932},
    CodePage{"euc-jp", 20932},
    CodePage{"iso-2022-jp", 50220},
    CodePage{"euc-kr", 51949},
    CodePage{"ks_c_5601-1987", 949},
};

UINT codePageOf(std::string_view charset)
{
    for (const CodePage& page : kCodePages) {
        if (page.charset.size() == charset.size() && mailbox::startsWithLowered(charset, page.charset))
            return page.number;
    }
    return 0;
}

/// The bytes, in that code page, as UTF-8; none when the flags ask for invalid input to be
/// refused and it is.
std::optional<std::string> utf8FromCodePage(std::string_view bytes, UINT codePage, DWORD flags)
{
    if (bytes.empty())
        return std::string();
    const int inputSize = static_cast<int>(bytes.size());
    const int wideSize = MultiByteToWideChar(codePage, flags, bytes.data(), inputSize, nullptr, 0);
    if (wideSize <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), inputSize, wide.data(), wideSize);
    const int utf8Size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(utf8Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), utf8Size, nullptr, nullptr);
    return utf8;
}

} // namespace

std::optional<std::string> convertToUtf8(std::string_view bytes, std::string_view charset)
{
    const UINT codePage = codePageOf(charset);
    if (codePage == 0)
        return std::nullopt;
    // Windows maps an ASCII text's bytes above 127 to letters without the high bit, not to errors.
    if (codePage == kAsciiCodePage && std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }))
        return std::nullopt;
    // The ISO-2022 code pages refuse the flag that reports invalid input.
    return utf8FromCodePage(bytes, codePage, codePage == 50220 ? 0 : MB_ERR_INVALID_CHARS);
}

std::string utf8From8Bit(std::string_view text)
{
    // Without the flag that reports invalid input, the conversion maps every byte to something.
    return utf8FromCodePage(text, CP_ACP, 0).value_or(std::string());
}

} // namespace shell
