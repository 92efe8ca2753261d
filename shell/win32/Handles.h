// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Win32.h"

#include <memory>
#include <type_traits>

/// Owners that give a handle back to the system when they go: each kind with its own call.
template <typename Handle, auto release> struct HandleDeleter {
    void operator()(Handle handle) const { release(handle); }
};

template <typename Handle, auto release>
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<Handle, release>>;

using OwnedFont = OwnedHandle<HFONT, DeleteObject>; ///< a font made with CreateFont
using OwnedMenu = OwnedHandle<HMENU, DestroyMenu>;  ///< a menu that no window holds
