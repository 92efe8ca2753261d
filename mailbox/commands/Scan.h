// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Controls.h"
#include "mailbox/commands/Wiadomosc.h"
#include "mailbox/lines/ScannedFile.h"

#include <filesystem>

namespace mailbox {

/// The List command: clears the message list, reads the mailbox, records each message that a
/// line beginning with "date:" opens (with its subject and boundary) in the table, writes the
/// end marker after the last one, lists one item per message and shows their number.
/// Returns what Execute! may reuse of the file. Throws cannotOpen, and tooManyMessages after
/// listing the first 10,000.
ScannedFile scan(const std::filesystem::path& mailboxPath, Controls& controls, Table& table);

} // namespace mailbox
