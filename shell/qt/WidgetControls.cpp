// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetControls.h"

#include "common/EncodedWords.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

using mailbox::Control;
using mailbox::Label;

namespace {

QString local8Bit(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

/// The item's text as the list shows it: encoded words decoded, the file's other bytes as the
/// platform shows 8-bit text.
QString displayText(std::string_view text)
{
    QString display;
    for (const shell::DisplayPiece& piece : shell::decodeEncodedWords(text)) {
        const auto size = static_cast<qsizetype>(piece.text.size());
        display += piece.decoded ? QString::fromUtf8(piece.text.data(), size) : local8Bit(piece.text);
    }
    return display;
}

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
    auto* item = new QListWidgetItem(displayText(text));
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
    target.setText(local8Bit(text));
    target.adjustSize();
}

void WidgetControls::repaint(Control which)
{
    control(which).repaint();
}

QLabel& WidgetControls::label(Label which) const
{
    return mailbox::byLabel(which, ilosc_, procent_, z_);
}

QWidget& WidgetControls::control(Control which) const
{
    return mailbox::byControl<QWidget>(which, bar_, procent_, z_);
}
