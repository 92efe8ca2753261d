// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListAccessible.h"

#include "CheckListRowAccessible.h"
#include "GatedWindow.h"

#include <QListWidget>
#include <QPointer>

namespace {

// Answers only when Qt asks for the class name QListWidget and the object really is one. Returning
// nullptr lets Qt try its other factories and its own interfaces.
QAccessibleInterface* checkListFactory(const QString& className, QObject* object)
{
    auto* list = qobject_cast<QListWidget*>(object);
    if (list == nullptr || className != QLatin1String("QListWidget"))
        return nullptr;
    return new CheckListAccessible(*list);
}

} // namespace

void installCheckListAccessibility()
{
    QAccessible::installFactory(checkListFactory);
}

CheckListAccessible::CheckListAccessible(QListWidget& list) : QAccessibleWidget(&list, QAccessible::List)
{
    const QAbstractItemModel* model = list.model();
    // Every data change reaches announceChecks, which keeps only the changes that touch the check
    // state.
    connections_ << QObject::connect(model, &QAbstractItemModel::dataChanged, &list,
                                     [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                                         announceChecks(first, last, roles);
                                     });
    // Cached rows are known by their numbers, which these changes give to other rows.
    const auto forget = [this] { forgetRows(); };
    connections_ << QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &list, forget)
                 << QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &list, forget)
                 << QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, &list, forget)
                 << QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &list, forget)
                 << QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &list, forget);
}

CheckListAccessible::~CheckListAccessible()
{
    // The connections' context is the list, which may outlive this interface. Without these
    // disconnects, a later signal would call the lambdas on a deleted this.
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        QObject::disconnect(connection);
    // Unregistering the cached rows deletes their interfaces along with the list's own.
    forgetRows();
}

int CheckListAccessible::childCount() const
{
    return list().count();
}

// Row interfaces are made lazily and registered only once. For example, two calls to child(3)
// return the same interface and id until a row change empties the cache.
QAccessibleInterface* CheckListAccessible::child(int index) const
{
    if (index < 0 || index >= list().count())
        return nullptr;
    if (const auto known = rows_.constFind(index); known != rows_.cend())
        return QAccessible::accessibleInterface(*known);
    auto* row = new CheckListRowAccessible(list(), list().model()->index(index, 0));
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int CheckListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const CheckListRowAccessible*>(child);
    // Only rows of this list count. A row of another view, or any other interface, gives -1.
    return row != nullptr && row->view() == &list() ? row->row() : -1;
}

QAccessibleInterface* CheckListAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates. Points that map outside the viewport, such as over the frame
    // or the scroll bars, have no child.
    const QPoint inViewport = list().viewport()->mapFromGlobal(QPoint(x, y));
    if (!list().viewport()->rect().contains(inViewport))
        return nullptr;
    const QModelIndex index = list().indexAt(inViewport);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* CheckListAccessible::focusChild() const
{
    // currentRow is -1 when no row is current, and child turns that into nullptr.
    return list().hasFocus() ? child(list().currentRow()) : nullptr;
}

QAccessible::State CheckListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractItemView::SelectionMode mode = list().selectionMode();
    // Both multi modes let assistive technology select several rows. Only the extended mode is
    // also reported as extending the selection.
    state.multiSelectable = mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
    state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
    return state;
}

void CheckListAccessible::doAction(const QString& actionName)
{
    // Looked up again when it runs: this interface may be gone by then.
    passGate(list(), shell::CommandGate::Arrival::listAction, [list = QPointer<QListWidget>(&list()), actionName] {
        // Calls the base class's action rather than this override, so the gate is passed only
        // once.
        if (auto* accessible = dynamic_cast<CheckListAccessible*>(QAccessible::queryAccessibleInterface(list.data())))
            accessible->QAccessibleWidget::doAction(actionName);
    });
}

QListWidget& CheckListAccessible::list() const
{
    return *static_cast<QListWidget*>(widget());
}

void CheckListAccessible::announceChecks(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles)
{
    // Without assistive technology nothing listens; the rows are not even made.
    if (!QAccessible::isActive() || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)))
        return;
    // Only the checked bit is set, so each event says that just the tick changed.
    QAccessible::State changed;
    changed.checked = true;
    // An empty roles list means any role may have changed. For example, a change to rows 2 to 4
    // sends three events and makes those rows' interfaces if they are not cached yet.
    for (int row = first.row(); row <= last.row(); ++row) {
        if (QAccessibleInterface* rowInterface = child(row)) {
            QAccessibleStateChangeEvent event(rowInterface, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void CheckListAccessible::forgetRows()
{
    // Deleting by id removes each interface from Qt's registry and frees it.
    for (const QAccessible::Id id : std::as_const(rows_))
        QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
}
