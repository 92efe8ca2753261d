// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Controls.h"

#include <QElapsedTimer>

class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

/// The scan's and the removal's view of the window: they fill `lista` and read its check marks,
/// and set and paint the progress bar and its labels, through this.
class WidgetControls : public mailbox::Controls {
public:
    WidgetControls(QListWidget& lista, QProgressBar& bar, QLabel& ilosc, QLabel& procent, QLabel& z);

    void clearItems() override;
    void addItem(std::string_view text) override;
    std::int64_t itemCount() const override;
    bool isChecked(std::int64_t index) const override;
    void setPosition(int position) override;
    int position() const override;
    void setCaption(mailbox::Label label, std::string_view text) override;
    void repaint(mailbox::Control control) override;
    /// Lets the toolkit answer the window manager without taking input or painting.
    void heartbeat() override;
    bool beating() const override { return true; }
    /// Has the event loop paint what the heartbeats held back; for the command's end.
    void paintHeld();

private:
    QLabel& label(mailbox::Label label) const;
    QWidget& control(mailbox::Control control) const;

    QListWidget& lista_;
    QProgressBar& bar_;
    QLabel& ilosc_;
    QLabel& procent_;
    QLabel& z_;
    QElapsedTimer sinceBeat_;
    bool paintsHeld_ = false;
};
