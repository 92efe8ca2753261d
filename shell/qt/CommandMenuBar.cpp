// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandMenuBar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyleOptionMenuItem>

CommandMenuBar::CommandMenuBar(QWidget* window) : QMenuBar(window) {}

bool CommandMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses that no control takes reach the window, where the bar watches them.
    if (watched == window() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            toggleKeyboardMode();
            return true;
        }
    }
    return QMenuBar::eventFilter(watched, event);
}

/// Qt enters and leaves the bar's keyboard mode on a tap of Alt alone, which the bar watches for
/// in the window's key events; F10 plays that tap to the window as the window system sends it.
void CommandMenuBar::toggleKeyboardMode()
{
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window(), &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &release);
}

void CommandMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenuBar::initStyleOption(option, action);
    // Styles highlight the current item only while its menu is open; these items open none, so
    // the current one is drawn as if it did.
    if (option->state & QStyle::State_Selected)
        option->state |= QStyle::State_Sunken;
}
