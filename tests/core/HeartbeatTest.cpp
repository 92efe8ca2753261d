// SPDX-License-Identifier: GPL-3.0-or-later
// The heartbeat: reached at every block the commands read and write, and kept up on the calling
// thread while a blocking call runs on another.

#include "mailbox/base/Heartbeat.h"
#include "HeadlessControls.h"
#include "TempDir.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/lines/BlockSizes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

class BeatCounter : public HeadlessControls {
public:
    void heartbeat() override
    {
        ++beats;
        onOtherThread = onOtherThread || std::this_thread::get_id() != owner;
    }
    bool beating() const override { return true; }

    int beats = 0;
    bool onOtherThread = false;

private:
    std::thread::id owner = std::this_thread::get_id();
};

TEST(Heartbeat, BeatsOnThisThreadWhileTheCallRunsOnAnother)
{
    BeatCounter counter;
    std::thread::id callThread;
    bool ended = false;
    mailbox::whileBeating(counter, [&] {
        callThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ended = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_NE(callThread, std::this_thread::get_id());
    // Every 40 ms: about ten in 400 ms, and at least one every quarter second on a loaded machine.
    EXPECT_GE(counter.beats, 2);
    EXPECT_FALSE(counter.onOtherThread);
}

TEST(Heartbeat, WithoutOneTheCallIsMadeOnThisThread)
{
    std::thread::id callThread;
    mailbox::whileBeating(mailbox::noHeartbeat(), [&] { callThread = std::this_thread::get_id(); });
    EXPECT_EQ(callThread, std::this_thread::get_id());
}

TEST(Heartbeat, WhatTheCallThrowsComesBackAfterItsEnd)
{
    BeatCounter counter;
    EXPECT_THROW(
        {
            try {
                mailbox::whileBeating(counter, [] { throw std::runtime_error("Cannot create file"); });
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Cannot create file");
                throw;
            }
        },
        std::runtime_error);
}

TEST(Heartbeat, ListAndExecuteBeatAtEveryBlockTheyReadAndWrite)
{
    // One message over six blocks: each pass reads six blocks, and the rewrite writes its
    // buffer more than once.
    constexpr std::size_t kBlocks = 6;
    const std::string line(99, 'x');
    std::string content = "Date: Mon, 1 Jan 2007 10:00:00 +0100\n";
    while (content.size() < kBlocks * mailbox::kReadBlock - line.size())
        content += line + "\n";
    ASSERT_GT(content.size() + content.size() / 100, mailbox::kWriteBuffer);
    TempDir directory;
    const auto mailbox = directory.write("Inbox", content);
    auto table = std::make_unique<mailbox::Table>();

    BeatCounter listing;
    const mailbox::ScannedFile scanned = mailbox::scan(mailbox, listing, *table);
    EXPECT_GE(listing.beats, static_cast<int>(2 * kBlocks)); // the line count and the scan
    ASSERT_EQ(listing.items.size(), 1u);

    BeatCounter executing;
    executing.items = listing.items;
    mailbox::removeAttachments(mailbox, executing, *table, executing.marks(), scanned);
    const auto written = static_cast<int>((content.size() + content.size() / 100) / mailbox::kWriteBuffer);
    EXPECT_GE(executing.beats, static_cast<int>(kBlocks) + written);
    EXPECT_FALSE(listing.onOtherThread || executing.onOtherThread);
}

} // namespace
