// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace mailbox {

// The platform's part of the error texts: the paths in them are UTF-8 on Windows, as the
// system's texts are made to be, and the platform's own bytes elsewhere.

/// The operating system's text for an error code, as the system gives it.
std::string systemText(int errorCode);

/// The path's bytes as the error texts show them.
std::string pathBytes(const std::filesystem::path& path);

} // namespace mailbox
