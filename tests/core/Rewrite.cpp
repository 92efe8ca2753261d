// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rewrite.h"

#include "HeadlessControls.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <memory>

void rewriteWhole(const std::filesystem::path& file)
{
    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    // scan fills the table and returns the scanned file; removeAttachments needs both, so the
    // listing always runs first on the same table.
    const mailbox::ScannedFile scanned = mailbox::scan(file, controls, *table);
    mailbox::removeAttachments(file, controls, *table, controls.marks(), scanned);
}
