// SPDX-License-Identifier: GPL-3.0-or-later
// The core's controls on the worker's side: values kept until their control's repaint posts
// them with that step's values, the list's changes posted in order and in batches, nothing read
// from the window, and the window's own failures ending the command.

#include "common/PostedControls.h"
#include "HeadlessControls.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

using mailbox::Control;
using mailbox::Label;

/// The window's thread as a queue that the test runs when it likes.
class ManualWindow : public shell::WindowThread {
public:
    void post(std::function<void()> call) override { posted.push_back(std::move(call)); }
    void waitForCommand(const std::function<bool()>&) override {}

    /// Runs what was posted; returns how many calls that was.
    std::size_t runPosted()
    {
        std::size_t calls = 0;
        for (; !posted.empty(); ++calls) {
            const std::function<void()> next = std::move(posted.front());
            posted.pop_front();
            next();
        }
        return calls;
    }

    std::deque<std::function<void()>> posted;
};

class PostedControlsTest : public ::testing::Test {
protected:
    ManualWindow window;
    HeadlessControls target;
    shell::PostedControls controls{window, target};
};

TEST_F(PostedControlsTest, ValuesReachTheWindowWithTheirControlsRepaint)
{
    controls.setCaption(Label::z, "350");
    controls.setPosition(40);
    controls.setCaption(Label::procent, "140 (40%)");
    EXPECT_EQ(controls.position(), 40);
    window.runPosted();
    EXPECT_EQ(target.bar, 0);
    EXPECT_EQ(target.procent, "");

    controls.repaint(Control::ProgressBar1);
    controls.setPosition(41); // the next step's, set before the window's thread comes round
    controls.repaint(Control::procent);
    controls.repaint(Control::z);
    window.runPosted();
    ASSERT_EQ(target.repaints.size(), 3U);
    EXPECT_EQ(target.repaints[0].control, Control::ProgressBar1);
    EXPECT_EQ(target.repaints[0].position, 40);
    EXPECT_EQ(target.repaints[1].caption, "140 (40%)");
    EXPECT_EQ(target.repaints[2].caption, "350");
    EXPECT_EQ(target.bar, 40);

    // The command's end posts what was set since: the window shows it after the command.
    controls.setCaption(Label::ilosc, "7");
    controls.finish();
    window.runPosted();
    EXPECT_EQ(target.bar, 41);
    EXPECT_EQ(target.ilosc, "7");
    EXPECT_EQ(target.repaints.size(), 3U);
}

TEST_F(PostedControlsTest, ListChangesArriveInOrderInBatches)
{
    target.items = {{"old", true}};
    controls.addItem("dropped by the clear");
    controls.clearItems();
    window.runPosted();
    EXPECT_TRUE(target.items.empty());

    for (int i = 0; i < 1000; ++i)
        controls.addItem("Date: " + std::to_string(i));
    controls.finish();
    const std::size_t calls = window.runPosted();
    ASSERT_EQ(target.items.size(), 1000U);
    EXPECT_EQ(target.items[999].text, "Date: 999");
    EXPECT_FALSE(target.items[0].checked);
    EXPECT_GT(calls, 1U);
    EXPECT_LT(calls, 10U);
}

TEST_F(PostedControlsTest, AFailureOfTheWindowsControlsEndsTheCommandAtItsNextCall)
{
    struct Failing : HeadlessControls {
        void clearItems() override { throw std::runtime_error("The list is gone"); }
    } failing;
    shell::PostedControls onFailing(window, failing);
    onFailing.clearItems();
    onFailing.addItem("Date: x");
    window.runPosted();
    ASSERT_TRUE(onFailing.windowFailure());
    EXPECT_THROW(onFailing.setPosition(3), std::runtime_error);
    onFailing.finish();
    EXPECT_EQ(window.runPosted(), 0U);
    EXPECT_TRUE(failing.items.empty());
}

} // namespace
