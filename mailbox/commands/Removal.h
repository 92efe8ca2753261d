// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Controls.h"
#include "mailbox/commands/Marks.h"
#include "mailbox/commands/Wiadomosc.h"
#include "mailbox/lines/ScannedFile.h"

#include <filesystem>

namespace mailbox {

/// The Execute! command: rewrites the mailbox without the body lines of the attachment parts
/// (parts whose header holds "name=") of every message whose item is checked in `marks`, the
/// list's marks as the command found them, following the messages and boundaries the last scan
/// recorded in the table. Every line is written back with CR LF. `scanned` is what the last List
/// returned: its line count is reused when the file is the one it counted. Nothing is replaced
/// when any step fails. Throws cannotOpen, listIndexOutOfBounds (for an entry beyond the marks'
/// item count), cannotCreate and streamWriteError.
void removeAttachments(const std::filesystem::path& mailboxPath, Controls& controls, const Table& table,
                       const Marks& marks, const ScannedFile& scanned);

} // namespace mailbox
