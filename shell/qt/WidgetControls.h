// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/Marks.h"

#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

/// The window's controls as the commands see them, on the window's thread: List fills `lista`,
/// Execute! starts from a copy of its check marks, and both set and paint the progress bar and
/// its labels through this.
class WidgetControls : public mailbox::ListControls {
public:
    WidgetControls(QListWidget& lista, QProgressBar& bar, QLabel& ilosc, QLabel& procent, QLabel& z);
    ~WidgetControls() override;

    void clearItems() override;
    void addItem(std::string_view text) override;
    std::int64_t itemCount() const override;
    bool isChecked(std::int64_t index) const override;
    void setPosition(int position) override;
    int position() const override;
    void setCaption(mailbox::Label label, std::string_view text) override;
    void repaint(mailbox::Control control) override;

    /// From here on no widget paints but through repaint(), while the event loop runs for the
    /// command's sake.
    void holdPaints();
    /// Ends the hold and has the event loop paint what it held back; for the command's end.
    void paintHeld();

private:
    class PaintHold;

    QLabel& label(mailbox::Label label) const;
    QWidget& control(mailbox::Control control) const;

    QListWidget& lista_;
    QProgressBar& bar_;
    QLabel& ilosc_;
    QLabel& procent_;
    QLabel& z_;
    std::unique_ptr<PaintHold> hold_;
};
