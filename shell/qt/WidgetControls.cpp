// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetControls.h"

#include "common/Charset.h"
#include "common/ItemText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

using mailbox::Control;
using mailbox::Label;

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

/// While it lives, no widget paints but where it lets one through: the window's paints come from
/// the explicit repaints alone.
class WidgetControls::PaintHold : public QObject {
public:
    PaintHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintHold() override { QCoreApplication::instance()->removeEventFilter(this); }

    /// Whether a paint was held back.
    bool held() const { return held_; }
    /// Paints the widget at once, with whatever else of its window waits to be painted.
    void paintThrough(QWidget& widget)
    {
        passing_ = true;
        widget.repaint();
        passing_ = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (passing_)
            return false;
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::Expose:
            held_ = true;
            return true;
        default:
            return false;
        }
    }

private:
    bool held_ = false;
    bool passing_ = false;
};

WidgetControls::WidgetControls(QListWidget& lista, QProgressBar& bar, QLabel& ilosc, QLabel& procent, QLabel& z)
    : lista_(lista), bar_(bar), ilosc_(ilosc), procent_(procent), z_(z)
{
}

WidgetControls::~WidgetControls() = default;

void WidgetControls::clearItems()
{
    lista_.clear();
}

void WidgetControls::addItem(std::string_view text)
{
    auto* item = new QListWidgetItem(fromUtf8(shell::itemText(text)));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    lista_.addItem(item);
}

std::int64_t WidgetControls::itemCount() const
{
    return lista_.count();
}

bool WidgetControls::isChecked(std::int64_t index) const
{
    const QListWidgetItem* item = lista_.item(static_cast<int>(index));
    return item != nullptr && item->checkState() == Qt::Checked;
}

void WidgetControls::setPosition(int position)
{
    // A progress bar paints itself at once when its value changes visibly; while a command runs
    // only the explicit repaints may paint, so the change waits for them.
    bar_.setUpdatesEnabled(false);
    bar_.setValue(position);
    bar_.setUpdatesEnabled(true);
}

int WidgetControls::position() const
{
    return bar_.value();
}

void WidgetControls::setCaption(Label which, std::string_view text)
{
    QLabel& target = label(which);
    target.setText(fromUtf8(shell::utf8From8Bit(text)));
    target.adjustSize();
}

void WidgetControls::repaint(Control which)
{
    if (hold_)
        hold_->paintThrough(control(which));
    else
        control(which).repaint();
}

void WidgetControls::holdPaints()
{
    hold_ = std::make_unique<PaintHold>();
}

void WidgetControls::paintHeld()
{
    const bool held = hold_ && hold_->held();
    hold_.reset();
    // Left to the event loop, as any paint between commands, so that the command's own paints stay
    // its repaints. The request is posted anew, as the one held back was dropped.
    if (held) {
        QWidget* window = lista_.window();
        window->update();
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

QLabel& WidgetControls::label(Label which) const
{
    return mailbox::byLabel(which, ilosc_, procent_, z_);
}

QWidget& WidgetControls::control(Control which) const
{
    return mailbox::byControl<QWidget>(which, bar_, procent_, z_);
}
