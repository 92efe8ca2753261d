// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace power {

/// The CRC-32 of zlib and Python's zlib.crc32, so that a test compares contents by their sums.
std::uint32_t crc32(std::string_view bytes);

} // namespace power
