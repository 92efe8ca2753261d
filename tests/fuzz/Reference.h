#pragma once

#include "mailbox/Wiadomosc.h"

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

/// How many lines from index `from` on, at most `most`, hold neither the byte a nor b.
std::size_t referenceSkip(const std::vector<std::string_view>& lines, std::size_t from, char a, char b,
                          std::size_t most);

/// Every line followed by CR LF.
std::string withCrLf(const std::vector<std::string_view>& lines);

struct ReferenceScan {
    std::vector<mailbox::TWiadomosc> entries; ///< the messages found, at most 10,000
    bool overflow = false;                    ///< a 10,001st message start was met
};

ReferenceScan referenceScan(const std::vector<std::string_view>& lines);

struct ReferenceRemoval {
    std::vector<bool> dropped;              ///< per input line: left out of the output
    std::optional<std::int64_t> indexError; ///< the item asked for that the list does not have
};

/// The removal's decisions for the lines, given the table the scan left and the check marks.
ReferenceRemoval referenceRemoval(const std::vector<std::string_view>& lines, const mailbox::Table& table,
                                  const std::vector<bool>& checked);
