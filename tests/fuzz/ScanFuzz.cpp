// SPDX-License-Identifier: GPL-3.0-or-later
// The scan against the rule: the same entries and list items, the end marker after the last,
// nothing written past it, the stop at the 10,001st message start, and the progress shown.

#include "FuzzSupport.h"
#include "HeadlessControls.h"
#include "Reference.h"
#include "mailbox/base/Errors.h"
#include "mailbox/commands/Scan.h"

#include <memory>

namespace {

/// Fields no scan writes (short enough not to allocate, as the whole table is reset per input).
const mailbox::TWiadomosc kUnwritten{"~data", "~subject", "~boundary"};

/// One control byte value puts 9,999 message starts before the payload, so that the payload's
/// own date lines meet the table's last entry and the one beyond it.
constexpr std::uint8_t kNearlyFull = 'R';

/// Another puts 300 lines without a marker before it, so that progress is repainted only every
/// few lines and the scan passes over unmarked lines in bulk.
constexpr std::uint8_t kLongPreamble = 'P';

std::string mailboxFrom(const FuzzInput& input)
{
    std::string bytes;
    if (input.control(0) == kNearlyFull)
        for (std::size_t k = 1; k < mailbox::kMaxMessages; ++k)
            bytes += "date:\n";
    if (input.control(0) == kLongPreamble)
        for (int k = 0; k < 300; ++k)
            bytes += "preamble\n";
    bytes += input.payload;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzInput input(data, size, 1);
    const std::string bytes = mailboxFrom(input);
    const std::vector<std::string_view> lines = referenceLines(bytes);
    const ReferenceScan expected = referenceScan(lines);

    // On the heap, so that a write past the table's end is caught.
    static const auto table = std::make_unique<mailbox::Table>();
    table->fill(kUnwritten);
    HeadlessControls controls;
    controls.addItem("left from an earlier scan");
    bool overflow = false;
    try {
        mailbox::scan(writeMailbox(bytes), controls, *table);
    } catch (const mailbox::Error& error) {
        overflow = std::string_view(error.what()) == mailbox::tooManyMessages(mailbox::kMaxMessages).what();
        require(overflow, "the scan fails only for too many messages");
    }

    const std::size_t found = expected.entries.size();
    require(overflow == expected.overflow, "the scan stops at the 10,001st message start");
    require(controls.items.size() == found, "one list item per message, the old ones gone");
    require(controls.ilosc == std::to_string(found), "the count shows the number of messages");
    for (std::size_t k = 0; k < found; ++k) {
        const mailbox::TWiadomosc& entry = (*table)[k];
        require(entry.data == expected.entries[k].data, "the entry holds its date line");
        require(entry.temat == expected.entries[k].temat, "the entry holds its subject");
        require(entry.granica == expected.entries[k].granica, "the entry holds its boundary");
        require(controls.items[k].text == entry.data + " " + entry.temat + " " + entry.granica,
                "the item joins the entry's fields with single spaces");
    }
    require((*table)[found].data == mailbox::kEndMarker, "the end marker follows the last message");
    require((*table)[found].temat == kUnwritten.temat && (*table)[found].granica == kUnwritten.granica,
            "only the marker entry's date line is written");
    for (std::size_t k = found + 1; k < table->size(); ++k)
        require((*table)[k].data == kUnwritten.data, "no entry after the marker is written");

    const auto lineCount = static_cast<std::int64_t>(lines.size());
    const std::vector<std::int64_t> due = referenceRepaintLines(lineCount, expected.linesRead);
    require(controls.repaints.size() == 2 * due.size(), "progress is repainted at the cadence's lines");
    for (std::size_t i = 0; i < due.size(); ++i) {
        const auto position = static_cast<int>(due[i] * 100 / lineCount);
        const HeadlessControls::Repaint& bar = controls.repaints[2 * i];
        const HeadlessControls::Repaint& percent = controls.repaints[2 * i + 1];
        require(bar.control == mailbox::Control::ProgressBar1 && bar.position == position &&
                    percent.control == mailbox::Control::procent && percent.caption == std::to_string(position) + "%",
                "each repaint shows the progress of its line");
    }
    return 0;
}
