// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/PlatformText.h"

#include <system_error>

namespace mailbox {

std::string systemText(int errorCode)
{
    // The standard text for the errno value.
    return std::system_category().message(errorCode);
}

std::string pathBytes(const std::filesystem::path& path)
{
    // The path's native bytes, unconverted.
    return path.native();
}

} // namespace mailbox
