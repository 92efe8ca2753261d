// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace shell {

/// The name a screen reader gives `lista`, which has no label of its own to be named by.
inline constexpr std::string_view kListaAccessibleName = "Messages";

} // namespace shell
