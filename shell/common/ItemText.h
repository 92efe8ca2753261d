// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace shell {

/// A message's item as the list shows it, in UTF-8: its encoded words decoded and converted
/// from their charset, its other bytes read as the platform reads 8-bit text (utf8From8Bit).
std::string itemText(std::string_view text);

} // namespace shell
