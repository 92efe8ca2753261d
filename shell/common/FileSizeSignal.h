// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace shell {

/// Past the process's file-size limit a write should fail and be reported as the command's
/// error, not end the process with SIGXFSZ: the signal is ignored from here on. POSIX only;
/// Windows has no such signal.
void ignoreFileSizeSignal();

} // namespace shell
