// SPDX-License-Identifier: GPL-3.0-or-later
// Every marker, date line and delimiter across the edge of the 1 MiB block in which the mailbox
// is read: each line longer than the block comes in pieces, and what the rules look for in it is
// found wherever the pieces are cut.

#include "Fixtures.h"
#include "HeadlessControls.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

/// Bytes that put the text after them `cut` bytes before the end of its line's first block.
std::string padding(std::size_t cut)
{
    return std::string(kBlock - cut, 'a');
}

/// Each way to cut the text at a block edge: after its first byte, ..., before its last, and
/// just before and after it.
std::vector<std::size_t> cutsOf(std::string_view text)
{
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut <= text.size() + 1; ++cut)
        cuts.push_back(cut);
    return cuts;
}

struct Case {
    std::string name;
    std::string mailbox;
    std::vector<std::string> items;
    std::string removed; ///< the mailbox after Execute! with every message checked
};

/// A checked message with an attachment part; the header line `nameLine` names the file.
std::string attachmentMessage(const std::string& boundary, const std::string& nameLine, const std::string& body)
{
    return "Date: 1\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n--" + boundary +
           "\nContent-Type: application/pdf;\n" + nameLine + "\n\n" + body + "--" + boundary + "--\n";
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    struct HeaderMarker {
        std::string_view marker;
        std::string_view value;
        std::string item;
    };
    for (const HeaderMarker& header :
         {HeaderMarker{"Subject: ", "Hello", "Date: 1 Hello "}, HeaderMarker{"boundary=\"", "XYZ\"", "Date: 1  XYZ"}}) {
        for (const std::size_t cut : cutsOf(header.marker)) {
            const std::string mailbox =
                "Date: 1\n" + padding(cut) + std::string(header.marker) + std::string(header.value) + "\n";
            all.push_back({std::string(header.marker) + " cut " + std::to_string(cut) + " bytes from its start",
                           mailbox,
                           {header.item},
                           withCrLf(mailbox)});
        }
    }
    for (const std::size_t cut : cutsOf("name=")) {
        const std::string body = "AAAA\n" + std::string(3 * kBlock, 'B') + "\n\n";
        const std::string message = attachmentMessage("XYZ", padding(cut) + "name=\"a.pdf\"", body);
        std::string removed = message;
        removed.erase(removed.find(body), body.size());
        all.push_back({"name= cut " + std::to_string(cut) + " bytes from its start",
                       message,
                       {"Date: 1  XYZ"},
                       withCrLf(removed)});
    }
    // Lines the removal compares whole, longer than a block, after a dropped body: a delimiter,
    // a line that only begins like one, and the next message's date line.
    const std::string longBoundary = std::string(kBlock + 7, 'b');
    {
        const std::string body = "AAAA\n--" + longBoundary + "x\n";
        const std::string message = attachmentMessage(longBoundary, " name=\"a.pdf\"", body);
        std::string removed = message;
        removed.erase(removed.find(body), body.size());
        all.push_back({"a delimiter longer than the block", message, {"Date: 1  " + longBoundary}, withCrLf(removed)});
    }
    {
        const std::string longDate = "Date: " + std::string(kBlock + 3, 'd');
        const std::string unclosed =
            "Date: 1\nContent-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: a; "
            "name=x\n\nAAAA\n";
        const std::string next = longDate + "\nSubject: next\n\nbody\n";
        all.push_back({"a date line longer than the block ends a dropped body",
                       unclosed + next,
                       {"Date: 1  B", longDate + " next "},
                       withCrLf(unclosed.substr(0, unclosed.size() - 5) + next)});
    }
    {
        const std::string line = padding(1) + "\r\nnext";
        all.push_back({"a CR LF across the block's edge",
                       "Date: 1\n" + line + "\n",
                       {"Date: 1  "},
                       withCrLf("Date: 1\n" + padding(1) + "\nnext\n")});
    }
    return all;
}

TEST(BlockEdges, MarkersAcrossTheEdgeAreFound)
{
    TempDir dir;
    for (const Case& c : cases()) {
        const auto file = dir.write("Inbox", c.mailbox);
        HeadlessControls controls;
        auto table = std::make_unique<mailbox::Table>();
        const mailbox::ScannedFile scanned = mailbox::scan(file, controls, *table);
        std::vector<std::string> items;
        for (auto& item : controls.items) {
            items.push_back(item.text);
            item.checked = true;
        }
        EXPECT_EQ(items, c.items) << c.name;
        mailbox::removeAttachments(file, controls, *table, controls.marks(), scanned);
        EXPECT_TRUE(readBytes(file) == c.removed) << c.name;
    }
}

} // namespace
