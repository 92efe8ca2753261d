// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeSignal.h"

#include <csignal>

namespace shell {

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace shell
