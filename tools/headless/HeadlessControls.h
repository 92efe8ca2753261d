// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Marks.h"

#include <cstdint>
#include <string>
#include <vector>

/// The window's controls without a window: list items with check marks, a progress bar that
/// keeps its position within 0 to 100, three labels, and a record of every repaint.
class HeadlessControls : public mailbox::ListControls {
public:
    struct Item {
        std::string text;
        bool checked = false;
    };
    /// What a repaint showed: the control, the bar's position and the repainted label's caption.
    struct Repaint {
        mailbox::Control control;
        int position;
        std::string caption;
    };

    void clearItems() override;
    void addItem(std::string_view text) override;
    std::int64_t itemCount() const override;
    bool isChecked(std::int64_t index) const override;
    void setPosition(int position) override;
    int position() const override;
    void setCaption(mailbox::Label label, std::string_view text) override;
    void repaint(mailbox::Control control) override;

    std::vector<Item> items;
    std::string ilosc, procent, z; ///< the labels' captions: count, percent, of
    int bar = 0;
    std::vector<Repaint> repaints;
};
