// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// The bytes converted from the named charset to UTF-8 through the platform's converter; none
/// when the platform does not know the charset or the bytes are not valid in it.
std::optional<std::string> convertToUtf8(std::string_view bytes, std::string_view charset);

/// 8-bit text (the mailbox's bytes, the core's captions) in UTF-8, read as the platform reads
/// it: through the ANSI code page on Windows; elsewhere as UTF-8, with invalid bytes kept for
/// the window's decoder to show.
std::string utf8From8Bit(std::string_view text);

} // namespace shell
