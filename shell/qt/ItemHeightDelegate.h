#pragma once

#include <QStyledItemDelegate>

/// Lays the items of a list out at a fixed height, as the platform's check-list box does.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    ItemHeightDelegate(int height, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
};
