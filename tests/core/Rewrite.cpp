// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rewrite.h"

#include "HeadlessControls.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <algorithm>
#include <memory>

std::vector<std::string> entriesOf(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void rewriteWhole(const std::filesystem::path& file)
{
    HeadlessControls controls;
    auto table = std::make_unique<mailbox::Table>();
    const mailbox::ScannedFile scanned = mailbox::scan(file, controls, *table);
    mailbox::removeAttachments(file, controls, *table, controls.marks(), scanned);
}
