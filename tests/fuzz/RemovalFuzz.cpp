// SPDX-License-Identifier: GPL-3.0-or-later
// The removal with check marks chosen by the input, against the rule: nothing checked gives the
// input with every break CR LF; otherwise the output is the input's lines in order without the
// attachment body lines of the checked messages, and only those; a second removal with the same
// marks drops nothing more; a list index error writes nothing.

#include "FuzzSupport.h"
#include "HeadlessControls.h"
#include "Reference.h"
#include "RemovalInput.h"
#include "mailbox/base/Errors.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <algorithm>
#include <memory>

namespace {

/// Progress repainted at the cadence's lines among the first `read`, each showing its line.
void requireRepaints(const HeadlessControls& controls, std::size_t lineCount, std::size_t read)
{
    const auto count = static_cast<std::int64_t>(lineCount);
    const std::vector<std::int64_t> due = referenceRepaintLines(count, read);
    require(controls.repaints.size() == 3 * due.size(), "progress is repainted at the cadence's lines");
    for (std::size_t i = 0; i < due.size(); ++i) {
        const auto position = static_cast<int>(due[i] * 100 / count);
        const HeadlessControls::Repaint* const shown = &controls.repaints[3 * i];
        require(shown[0].control == mailbox::Control::ProgressBar1 && shown[0].position == position &&
                    shown[1].control == mailbox::Control::procent &&
                    shown[1].caption == std::to_string(due[i]) + " (" + std::to_string(position) + "%)" &&
                    shown[2].control == mailbox::Control::z && shown[2].caption == std::to_string(count),
                "each repaint shows the progress of its line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzInput input(data, size, kRemovalControlBytes);
    const std::string bytes = removalMailbox(input);
    const std::vector<std::string_view> lines = referenceLines(bytes);
    const std::filesystem::path& file = writeMailbox(bytes);

    static const auto table = std::make_unique<mailbox::Table>();
    table->fill({});
    HeadlessControls controls;
    mailbox::ScannedFile scanned;
    try {
        scanned = mailbox::scan(file, controls, *table);
    } catch (const mailbox::Error&) {
        // Too many messages: the first 10,000 are listed and the removal works on them.
    }
    const std::vector<bool> checked = removalMarks(input, controls.items.size());
    for (std::size_t k = 0; k < checked.size(); ++k)
        controls.items[k].checked = checked[k];
    const ReferenceRemoval expected = referenceRemoval(lines, *table, checked);

    controls.repaints.clear();
    try {
        mailbox::removeAttachments(file, controls, *table, controls.marks(), scanned);
    } catch (const mailbox::Error& error) {
        requireRepaints(controls, lines.size(), expected.dropped.size() + 1);
        require(expected.indexError.has_value(), "the removal fails only for a missing list item");
        require(std::string_view(error.what()) == mailbox::listIndexOutOfBounds(*expected.indexError).what(),
                "the index error names the missing item");
        require(readFile(file) == bytes, "a failed removal writes nothing");
        return 0;
    }
    require(!expected.indexError, "the removal stops where the list has no item");
    requireRepaints(controls, lines.size(), lines.size());
    const std::string output = readFile(file);
    if (std::find(checked.begin(), checked.end(), true) == checked.end())
        require(output == withCrLf(lines), "with nothing checked, only the breaks change");
    require(output == referenceOutput(lines, expected.dropped),
            "the output is the input's lines less the attachment bodies of checked messages");

    mailbox::removeAttachments(file, controls, *table, controls.marks(), {});
    require(readFile(file) == output, "a second removal with the same marks drops nothing more");
    return 0;
}
