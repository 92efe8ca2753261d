// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QMetaObject>

class QListWidget;
class QModelIndex;

/// Makes every QListWidget appear to assistive technology as a list whose checkable rows are
/// check boxes (CheckListAccessible). Called once at program start, before the window is made.
void installCheckListAccessibility();

/// A check-list box as assistive technology sees it: a list whose children are its rows
/// (CheckListRowAccessible), and which announces a changed tick as a change of the row's
/// checked state, whatever changed it: a click, the space bar or a command.
class CheckListAccessible : public QAccessibleWidget {
public:
    explicit CheckListAccessible(QListWidget& list);
    ~CheckListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;
    /// The list's own actions (the focus), as the gate lets them: at once, or after the command.
    void doAction(const QString& actionName) override;

private:
    QListWidget& list() const;
    void announceChecks(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);
    void forgetRows();

    /// The rows asked for so far, by row number, each registered once, so that it keeps its
    /// identity for assistive technology until rows are added, removed or moved.
    mutable QHash<int, QAccessible::Id> rows_;
    QList<QMetaObject::Connection> connections_;
};
