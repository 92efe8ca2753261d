// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

/// The items of a check-list box: laid out at a fixed height, and made current by a click on
/// their check box, as the platform's check-list box does, so that the space bar then acts on
/// the item just ticked.
class CheckListDelegate : public QStyledItemDelegate {
public:
    CheckListDelegate(int height, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int height_;
};
