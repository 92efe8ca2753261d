// SPDX-License-Identifier: GPL-3.0-or-later
#include "PostedControls.h"

#include <atomic>
#include <utility>

using mailbox::Control;
using mailbox::Label;

namespace shell {

namespace {

/// Items posted in one call: few enough that the window's thread answers between them, many
/// enough that 10,000 items make only some tens of calls.
constexpr std::size_t kItemBatch = 256;

// Uses the Label value directly as an index into the three-element caption arrays, so every Label
// must lie in 0..2.
std::size_t indexOf(Label label)
{
    return static_cast<std::size_t>(label);
}

} // namespace

// Outlives the PostedControls object, since each posted call holds its own shared_ptr copy.
struct PostedControls::Shared {
    explicit Shared(mailbox::Controls& controls) : target(controls) {}

    mailbox::Controls& target;
    std::exception_ptr failure; ///< written once, on the window's thread, before `failed`
    std::atomic<bool> failed{false};
};

PostedControls::PostedControls(WindowThread& window, mailbox::Controls& target)
    : window_(window), shared_(std::make_shared<Shared>(target))
{
}

void PostedControls::clearItems()
{
    itemsPending_.clear();
    // Items not yet posted are dropped rather than sent, because the clear would remove them
    // anyway.
    post([](mailbox::Controls& target) { target.clearItems(); });
}

void PostedControls::addItem(std::string_view text)
{
    itemsPending_.emplace_back(text);
    // For example, 600 items post two batches of 256, and the remaining 88 wait for the next
    // repaint or finish.
    if (itemsPending_.size() >= kItemBatch)
        postItems();
}

void PostedControls::setPosition(int position)
{
    throwIfTheWindowFailed();
    position_ = position;
    // Only records the value; the next repaint of ProgressBar1, or finish, sends it.
    positionPosted_ = false;
}

int PostedControls::position() const
{
    return position_;
}

void PostedControls::setCaption(Label label, std::string_view text)
{
    throwIfTheWindowFailed();
    captions_[indexOf(label)] = text;
    captionsPosted_[indexOf(label)] = false;
}

void PostedControls::repaint(Control control)
{
    // Items go first, so the list is up to date when the paint runs; posts run on the window's
    // thread in the order they were made.
    postItems();
    if (control == Control::ProgressBar1)
        postPosition();
    else
        postCaption(control == Control::procent ? Label::procent : Label::z);
    post([control](mailbox::Controls& target) { target.repaint(control); });
}

void PostedControls::finish()
{
    // After a window failure nothing more is posted, and returning here avoids the rethrow in
    // post.
    if (shared_->failed.load(std::memory_order_acquire))
        return;
    postItems();
    postPosition();
    for (const Label label : {Label::ilosc, Label::procent, Label::z})
        postCaption(label);
}

void PostedControls::postItems()
{
    if (itemsPending_.empty())
        return;
    post([items = std::move(itemsPending_)](mailbox::Controls& target) {
        for (const std::string& text : items)
            target.addItem(text);
    });
    // Clearing the moved-from vector puts it back into a known empty state.
    itemsPending_.clear();
}

void PostedControls::postCaption(Label label)
{
    // The exchange both tests and sets the flag, so a repaint without a new caption posts nothing.
    if (std::exchange(captionsPosted_[indexOf(label)], true))
        return;
    post([label, text = captions_[indexOf(label)]](mailbox::Controls& target) { target.setCaption(label, text); });
}

void PostedControls::postPosition()
{
    if (std::exchange(positionPosted_, true))
        return;
    // The position is captured by copy, so a later setPosition cannot change what this paint
    // shows.
    post([position = position_](mailbox::Controls& target) { target.setPosition(position); });
}

void PostedControls::post(std::function<void(mailbox::Controls&)> call)
{
    throwIfTheWindowFailed();
    // The call holds the shared part, not this object: it may run after the command has ended.
    window_.post([shared = shared_, call = std::move(call)] {
        // Once one call has failed, later calls are skipped, so the stored failure stays the first
        // one.
        if (shared->failed.load(std::memory_order_acquire))
            return;
        try {
            call(shared->target);
        } catch (...) {
            shared->failure = std::current_exception();
            // The release store follows the write of failure and pairs with the acquire loads, so
            // any thread that sees failed also sees failure.
            shared->failed.store(true, std::memory_order_release);
        }
    });
}

std::exception_ptr PostedControls::windowFailure() const
{
    // This read is not atomic; it relies on being made on the window's thread after every posted
    // call has run.
    return shared_->failure;
}

void PostedControls::throwIfTheWindowFailed() const
{
    if (shared_->failed.load(std::memory_order_acquire))
        std::rethrow_exception(shared_->failure);
}

} // namespace shell
