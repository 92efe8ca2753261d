// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenuBar>

/// A menu bar whose items are commands without submenus. It shows the item under the mouse and
/// the item the keyboard is on, as a bar of menus does, and F10 moves to it and back as Alt does.
class CommandMenuBar : public QMenuBar {
public:
    explicit CommandMenuBar(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    void toggleKeyboardMode();
};
