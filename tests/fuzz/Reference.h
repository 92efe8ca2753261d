// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Wiadomosc.h"
#include "mailbox/lines/LineBreaks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules restated as plainly as they read, one line at a time over a whole file in memory,
// for the fuzz targets to hold the streamed core against.

/// CR LF is one break, any other CR or LF a break of its own; the text after the last break is
/// a last line when not empty.
std::vector<std::string_view> referenceLines(std::string_view bytes);

/// How many lines from index `from` on, at most `most`, come before the next marked one.
std::size_t referenceSkip(const std::vector<std::string_view>& lines, std::size_t from, const mailbox::LineMarks& marks,
                          std::size_t most);

/// Every line followed by CR LF.
std::string withCrLf(const std::vector<std::string_view>& lines);

struct ReferenceScan {
    std::vector<mailbox::TWiadomosc> entries; ///< the messages found, at most 10,000
    bool overflow = false;                    ///< a 10,001st message start was met
    std::size_t linesRead = 0;                ///< the lines looked at, the one that overflowed included
};

ReferenceScan referenceScan(const std::vector<std::string_view>& lines);

/// The numbers (from 1) of the lines, among the first `read` of lineCount, at which progress is
/// repainted.
std::vector<std::int64_t> referenceRepaintLines(std::int64_t lineCount, std::size_t read);

struct ReferenceRemoval {
    std::vector<bool> dropped;              ///< per input line: left out of the output
    std::optional<std::int64_t> indexError; ///< the item asked for that the list does not have
};

/// The removal's decisions for the lines, given the table the scan left and the check marks.
ReferenceRemoval referenceRemoval(const std::vector<std::string_view>& lines, const mailbox::Table& table,
                                  const std::vector<bool>& checked);

/// The lines not dropped, each followed by CR LF: what the removal writes.
std::string referenceOutput(const std::vector<std::string_view>& lines, const std::vector<bool>& dropped);
