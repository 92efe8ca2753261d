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

} // namespace mailbox
