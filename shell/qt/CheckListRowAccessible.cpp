// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListRowAccessible.h"

#include "GatedWindow.h"

#include <QAbstractItemView>
#include <QWindow>

// The view sits behind a QPointer and the row behind a persistent index. Both read as gone once
// the view is destroyed or the row removed, and the index follows its row when rows above it are
// added or removed.
CheckListRowAccessible::CheckListRowAccessible(QAbstractItemView& view, const QModelIndex& index)
    : view_(&view), index_(index)
{
}

int CheckListRowAccessible::row() const
{
    // indexOfChild passes this -1 on for a row whose item was removed.
    return isValid() ? index_.row() : -1;
}

bool CheckListRowAccessible::isValid() const
{
    return view_ && index_.isValid();
}

QObject* CheckListRowAccessible::object() const
{
    // The row has no QObject of its own; it is known by its view and its index.
    return nullptr;
}

QWindow* CheckListRowAccessible::window() const
{
    // Uses the native window of the view's top-level widget.
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CheckListRowAccessible::parent() const
{
    // The parent is the list's interface, which the factory makes for a QListWidget.
    return QAccessible::queryAccessibleInterface(view_.data());
}

QAccessibleInterface* CheckListRowAccessible::child(int) const
{
    // A row is a leaf, so this and the next three methods report no children.
    return nullptr;
}

int CheckListRowAccessible::childCount() const
{
    return 0;
}

int CheckListRowAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QAccessibleInterface* CheckListRowAccessible::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface* CheckListRowAccessible::focusChild() const
{
    return nullptr;
}

QString CheckListRowAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name: {
        // The accessible text role takes precedence; an item without one is named by its display
        // text.
        const QString name = index_.data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
    }
    case QAccessible::Description:
        return index_.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

// Names are read from the model, so attempts to set them are ignored.
void CheckListRowAccessible::setText(QAccessible::Text, const QString&) {}

QRect CheckListRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect inViewport = view_->visualRect(index_);
    // visualRect is in viewport coordinates. Only its top-left corner is mapped to the screen,
    // because mapping does not change the size.
    return QRect(view_->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

QAccessible::Role CheckListRowAccessible::role() const
{
    // A row that is not user-checkable shows as a plain list item.
    return checkable() ? QAccessible::CheckBox : QAccessible::ListItem;
}

QAccessible::State CheckListRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        // A removed row reports only that it is invalid.
        state.invalid = true;
        return state;
    }
    const Qt::ItemFlags flags = index_.flags();
    // The row counts as disabled if either the item or the whole view is disabled.
    state.disabled = !(flags & Qt::ItemIsEnabled) || !view_->isEnabled();
    if (flags & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        const QAbstractItemView::SelectionMode mode = view_->selectionMode();
        state.multiSelectable = mode == QAbstractItemView::MultiSelection;
        state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
    }
    state.selected = view_->selectionModel()->isSelected(index_);
    state.focused = view_->hasFocus() && view_->currentIndex() == index_;
    // Rows scrolled outside the viewport report themselves as invisible.
    state.invisible = !view_->viewport()->rect().intersects(view_->visualRect(index_));
    state.checkable = checkable();
    const QVariant check = index_.data(Qt::CheckStateRole);
    // A row with no check data is neither checked nor mixed.
    state.checked = check.isValid() && check.toInt() == Qt::Checked;
    state.checkStateMixed = check.isValid() && check.toInt() == Qt::PartiallyChecked;
    return state;
}

void* CheckListRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList CheckListRowAccessible::actionNames() const
{
    return checkable() ? QStringList{toggleAction()} : QStringList{};
}

/// Toggling ticks or unticks the row, as a click on its box does: at once, or, while a command
/// runs, after its end, where the row is still there.
void CheckListRowAccessible::doAction(const QString& actionName)
{
    if (actionName != toggleAction() || !checkable())
        return;
    // The view pointer and the persistent index are copied into the call, so that when it runs,
    // possibly after a command has changed the list, it can check again that the row still exists
    // and is checkable.
    passGate(*view_, shell::CommandGate::Arrival::listAction, [view = view_, index = index_] {
        if (!view || !index.isValid() || !index.flags().testFlag(Qt::ItemIsUserCheckable))
            return;
        // A partially checked row counts as unchecked here, so toggling it makes it checked.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        view->model()->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });
}

QStringList CheckListRowAccessible::keyBindingsForAction(const QString&) const
{
    return {};
}

bool CheckListRowAccessible::checkable() const
{
    return isValid() && index_.flags().testFlag(Qt::ItemIsUserCheckable);
}
