// SPDX-License-Identifier: GPL-3.0-or-later
#include "Reference.h"

namespace {

// Only ASCII A to Z are lowered; all other bytes pass unchanged, so header names match
// case-insensitively byte for byte.
std::string lowered(std::string_view line)
{
    std::string lower(line);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return lower;
}

/// The rest of the line from byte index start, less its last dropLast bytes; empty where none remain.
std::string cut(std::string_view line, std::size_t start, std::size_t dropLast)
{
    // Equal counts give an empty result too. Example: "Subject:" has size 8, and start 9 yields
    // "".
    if (start + dropLast >= line.size())
        return {};
    return std::string(line.substr(start, line.size() - start - dropLast));
}

} // namespace

// CR, LF and CR LF each end one line, and a trailing break adds no empty line. Example: "a\r\n\nb"
// gives "a", "", "b", while "\r\r" gives two empty lines. The views point into bytes, which must
// outlive them.
std::vector<std::string_view> referenceLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

// A line counts as marked when either byte occurs anywhere in it, or, for FirstByteOrEmpty, when
// it is empty or starts with either byte. Example: "x", "y", "-z" with '-' and 'D' first-byte from
// 0 gives 2.
std::size_t referenceSkip(const std::vector<std::string_view>& lines, std::size_t from, const mailbox::LineMarks& marks,
                          std::size_t most)
{
    const auto isMarked = [&](std::string_view line) {
        if (marks.where == mailbox::LineMarks::Where::Anywhere)
            return line.find(marks.a) != std::string_view::npos || line.find(marks.b) != std::string_view::npos;
        return line.empty() || line.front() == marks.a || line.front() == marks.b;
    };
    std::size_t skipped = 0;
    while (skipped < most && from + skipped < lines.size() && !isMarked(lines[from + skipped]))
        ++skipped;
    return skipped;
}

// Every line, the last included, gets CR LF; no lines give an empty string.
std::string withCrLf(const std::vector<std::string_view>& lines)
{
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A "date:" line opens an entry, and lines before the first one are only counted. The first
// boundary and subject found in an entry are kept, even if found on the date line itself.
ReferenceScan referenceScan(const std::vector<std::string_view>& lines)
{
    ReferenceScan scan;
    for (const std::string_view line : lines) {
        ++scan.linesRead;
        const std::string lower = lowered(line);
        if (lower.starts_with("date:")) {
            // The line that overflows is already counted in linesRead, but no entry is added for
            // it.
            if (scan.entries.size() == mailbox::kMaxMessages) {
                scan.overflow = true;
                break;
            }
            scan.entries.push_back(mailbox::TWiadomosc{std::string(line), {}, {}});
        }
        if (scan.entries.empty())
            continue;
        mailbox::TWiadomosc& entry = scan.entries.back();
        if (const auto at = lower.find("boundary=\""); at != std::string::npos && entry.granica.empty())
            entry.granica = cut(line, at + 10, 1);
        if (const auto at = lower.find("subject:"); at != std::string::npos && entry.temat.empty())
            entry.temat = cut(line, at + 9, 0);
    }
    return scan;
}

std::vector<std::int64_t> referenceRepaintLines(std::int64_t lineCount, std::size_t read)
{
    const std::int64_t every = (lineCount - 1) / 100;
    std::vector<std::int64_t> due;
    std::int64_t counter = 0;
    for (std::int64_t n = 1; n <= static_cast<std::int64_t>(read); ++n) {
        if (counter >= every) {
            due.push_back(n);
            counter = 0;
        }
        ++counter;
    }
    return due;
}

ReferenceRemoval referenceRemoval(const std::vector<std::string_view>& lines, const mailbox::Table& table,
                                  const std::vector<bool>& checked)
{
    ReferenceRemoval removal;
    std::int64_t m = -1;
    bool isChecked = false, header = false, attachment = false, body = false;
    bool previousEmpty = false;
    for (const std::string_view line : lines) {
        const auto next = static_cast<std::size_t>(m + 1);
        // Only the next table entry is compared, so messages advance strictly in table order. A
        // line equal to a later entry does not skip ahead.
        if (next < table.size() && line == table[next].data) {
            ++m;
            header = attachment = body = false;
            // A message with no checked entry stops the walk, and dropped then covers only the
            // lines before this one.
            if (static_cast<std::size_t>(m) >= checked.size()) {
                removal.indexError = m;
                return removal;
            }
            isChecked = checked[static_cast<std::size_t>(m)];
        }
        static const std::string none;
        const std::string& boundary = m >= 0 ? table[static_cast<std::size_t>(m)].granica : none;
        if (!boundary.empty()) {
            if (line == "--" + boundary + "--")
                header = body = attachment = false;
            // A part counts as an attachment only when name= shows in its headers, after a
            // delimiter and before the empty line. Clearing header stops further checks in the
            // same part.
            if (header && lowered(line).find("name=") != std::string::npos) {
                header = false;
                attachment = true;
            }
            if (line == "--" + boundary) {
                header = true;
                body = attachment = false;
            }
        }
        // An mbox separator after an empty line ends an attachment that no delimiter closed.
        if (previousEmpty && line.starts_with("From "))
            header = attachment = body = false;
        // The decision comes before the empty line sets body, so an attachment's header lines and
        // the empty line after them are kept; only the lines after that empty line are dropped.
        removal.dropped.push_back(isChecked && attachment && body);
        if (line.empty()) {
            header = false;
            body = true;
        }
        previousEmpty = line.empty();
    }
    return removal;
}

// dropped needs one entry for each line; the kept lines are joined with CR LF.
std::string referenceOutput(const std::vector<std::string_view>& lines, const std::vector<bool>& dropped)
{
    std::vector<std::string_view> kept;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!dropped[i])
            kept.push_back(lines[i]);
    return withCrLf(kept);
}
