// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace mailbox {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Tiny blocks, so that the fuzzer's short inputs cross block edges, make lines longer than a
// block, and are written in several pieces.
inline constexpr std::size_t kReadBlock = 64;
inline constexpr std::size_t kReadAlignment = 16;
inline constexpr std::size_t kWriteBuffer = 256;
#else
inline constexpr std::size_t kReadBlock = std::size_t{1} << 20; ///< the mailbox is read in blocks of this size
/// The mailbox is read into memory aligned to a page: the kernel copies the file's pages several
/// times faster there than to an address a few bytes off.
inline constexpr std::size_t kReadAlignment = 4096;
inline constexpr std::size_t kWriteBuffer = std::size_t{4} << 20; ///< the new content is written in pieces of this size
#endif

} // namespace mailbox
