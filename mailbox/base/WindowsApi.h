// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows API for the core's Windows files, without the min and max macros.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

namespace mailbox {

/// The handle kept in an integer member, as the platform-neutral headers hold it.
inline HANDLE asHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

/// A file time (100 ns since 1601) as nanoseconds since 1970, as FileIdentity holds times on
/// every platform; nanoseconds since 1601 would not fit in 64 bits.
inline constexpr std::int64_t kFileTimeOfUnixEpoch = 116444736000000000;

inline std::int64_t nanosecondsOf(const FILETIME& time)
{
    const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - kFileTimeOfUnixEpoch) * 100;
}

inline FILETIME fileTimeOf(std::int64_t nanoseconds)
{
    const auto ticks = static_cast<std::uint64_t>(nanoseconds / 100 + kFileTimeOfUnixEpoch);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

} // namespace mailbox
