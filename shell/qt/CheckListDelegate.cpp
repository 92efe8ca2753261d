// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListDelegate.h"

#include <QAbstractItemView>
#include <QEvent>

CheckListDelegate::CheckListDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

QSize CheckListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
}

bool CheckListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    const bool onCheckBox = QStyledItemDelegate::editorEvent(event, model, option, index);
    // The view leaves a press that its delegate took for the check box without moving the current
    // item; the selection stays as it is.
    if (onCheckBox && event->type() == QEvent::MouseButtonPress) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return onCheckBox;
}
