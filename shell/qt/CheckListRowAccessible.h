// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

/// One row of a check-list box as assistive technology sees it: a check box named by the row's
/// text, ticked as the row is, selected and focused as the row is. It keeps no copy of the row:
/// every answer is read from the view and its model when asked.
class CheckListRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CheckListRowAccessible(QAbstractItemView& view, const QModelIndex& index);

    /// The row's number in its view, -1 once the row is gone.
    int row() const;
    const QAbstractItemView* view() const { return view_.data(); }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    bool checkable() const;

    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
};
