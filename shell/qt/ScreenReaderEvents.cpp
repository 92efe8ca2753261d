// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenReaderEvents.h"

#include "CheckListAccessible.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace {

QAccessible::UpdateHandler nextHandler = nullptr;
/// The object of the last focus event passed on; no object has the id 0.
QAccessible::Id lastFocus = 0;

void filterEvent(QAccessibleEvent* event);

/// Hands the event to the handler installed before, or else to the platform's bridge, which Qt
/// reaches only while no handler is installed.
void passOn(QAccessibleEvent* event)
{
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // Qt has already told a table of its model's change; asked again it would be told twice. The
    // bridge ignores the event.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterEvent);
}

/// A list view sends the focus to its current row as it gets the focus and then Qt sends it to
/// the list itself, so the focus would end on the list, where a screen reader finds no row to
/// speak. The list's focus goes to its row instead, and the row's second focus event is dropped.
void passFocus(QAccessibleEvent* event)
{
    QAccessibleInterface* target = event->accessibleInterface();
    if (event->child() < 0) {
        if (auto* list = dynamic_cast<CheckListAccessible*>(target)) {
            if (QAccessibleInterface* row = list->focusChild())
                target = row;
        }
    }
    const QAccessible::Id id = QAccessible::uniqueId(target);
    if (id == lastFocus)
        return;
    lastFocus = id;
    if (target == event->accessibleInterface()) {
        passOn(event);
    } else {
        QAccessibleEvent moved(target, QAccessible::Focus);
        passOn(&moved);
    }
}

/// Keeps a bar's value changes apart: one passes at once when the interval since the last has
/// passed, otherwise the last one waits for the interval's end. A screen reader reads the value
/// from the bar when told, so the one held back tells the value then.
class PacedValue : public QObject {
public:
    explicit PacedValue(QProgressBar& bar) : QObject(&bar), bar_(bar)
    {
        held_.setSingleShot(true);
        connect(&held_, &QTimer::timeout, this, &PacedValue::send);
    }

    static PacedValue& of(QProgressBar& bar)
    {
        auto* pace = bar.findChild<PacedValue*>(QString(), Qt::FindDirectChildrenOnly);
        return pace != nullptr ? *pace : *new PacedValue(bar);
    }

    void changed(QAccessibleEvent* event)
    {
        const auto interval = static_cast<qint64>(kProgressEventInterval.count());
        if (!sent_.isValid() || sent_.elapsed() >= interval) {
            held_.stop();
            sent_.start();
            passOn(event);
        } else if (!held_.isActive()) {
            held_.start(static_cast<int>(interval - sent_.elapsed()));
        }
    }

private:
    void send()
    {
        if (!QAccessible::isActive())
            return;
        sent_.start();
        QAccessibleValueChangeEvent event(&bar_, bar_.value());
        passOn(&event);
    }

    QProgressBar& bar_;
    QElapsedTimer sent_;
    QTimer held_;
};

void filterEvent(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::Focus:
        passFocus(event);
        return;
    case QAccessible::ValueChanged:
        if (auto* bar = qobject_cast<QProgressBar*>(event->object())) {
            PacedValue::of(*bar).changed(event);
            return;
        }
        break;
    default:
        break;
    }
    passOn(event);
}

} // namespace

void installScreenReaderEvents()
{
    nextHandler = QAccessible::installUpdateHandler(filterEvent);
}
