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

/// While it lives, no widget paints: the window's paints come from the explicit repaints alone.
class PaintHold : public QObject {
public:
    explicit PaintHold(bool& held) : held_(held) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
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
    bool& held_;
};

} // namespace

WidgetControls::WidgetControls(QListWidget& lista, QProgressBar& bar, QLabel& ilosc, QLabel& procent, QLabel& z)
    : lista_(lista), bar_(bar), ilosc_(ilosc), procent_(procent), z_(z)
{
}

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
    control(which).repaint();
}

void WidgetControls::heartbeat()
{
    // A block read or write comes every few milliseconds; the toolkit's turn every 100 ms is enough.
    if (sinceBeat_.isValid() && sinceBeat_.elapsed() < 100)
        return;
    sinceBeat_.start();
    // The window manager's _NET_WM_PING is answered; keys, clicks and the close request wait.
    const PaintHold hold(paintsHeld_);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WidgetControls::paintHeld()
{
    // Left to the event loop, as any paint between commands, so that the command's own paints stay
    // its repaints. The request is posted anew, as the one the heartbeat held back was dropped.
    if (paintsHeld_) {
        QWidget* window = lista_.window();
        window->update();
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    paintsHeld_ = false;
}

QLabel& WidgetControls::label(Label which) const
{
    return mailbox::byLabel(which, ilosc_, procent_, z_);
}

QWidget& WidgetControls::control(Control which) const
{
    return mailbox::byControl<QWidget>(which, bar_, procent_, z_);
}
