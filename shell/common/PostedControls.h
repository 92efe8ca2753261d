// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowThread.h"
#include "mailbox/commands/Controls.h"

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace shell {

/// The core's controls on a command's worker thread. It keeps the values the core sets and, at
/// each repaint, posts the paint of that control with the values of that step to the window's
/// thread; list changes are posted in order, in batches. It reads nothing from the window. A
/// platform error of the window's controls ends the command at the core's next call here.
class PostedControls final : public mailbox::Controls {
public:
    /// `target` is the window's own controls, called on the window's thread only.
    PostedControls(WindowThread& window, mailbox::Controls& target);

    void clearItems() override;
    void addItem(std::string_view text) override;
    void setPosition(int position) override;
    int position() const override;
    void setCaption(mailbox::Label label, std::string_view text) override;
    void repaint(mailbox::Control control) override;

    /// Posts what was set since its control's last repaint and the items not yet posted, as the
    /// window shows them after the command; called at the command's end, also after an error.
    void finish();
    /// The first error that a call on the window's controls threw, if any; read on the window's
    /// thread once every posted call has run.
    std::exception_ptr windowFailure() const;

private:
    struct Shared;

    void postItems();
    void postCaption(mailbox::Label label);
    void postPosition();
    void post(std::function<void(mailbox::Controls&)> call);
    void throwIfTheWindowFailed() const;

    WindowThread& window_;
    std::shared_ptr<Shared> shared_; ///< the window's controls and their first failure, shared with posted calls
    std::array<std::string, 3> captions_;
    std::array<bool, 3> captionsPosted_{true, true, true};
    int position_ = 0;
    bool positionPosted_ = true;
    bool clearPending_ = false;
    std::vector<std::string> itemsPending_;
};

} // namespace shell
