// SPDX-License-Identifier: GPL-3.0-or-later
// The list as assistive technology sees it, asked in-process: its rows are check boxes read from
// the list at each question, known by their identity until the list is made anew, and gone with
// the window. The events, and what reaches AT-SPI, are tested through the real program by
// check_list_over_atspi.py.

#include "CheckListAccessible.h"
#include "Window.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

/// A mailbox of `count` messages, one line each, named after `name`.
QByteArray messages(int count, const QByteArray& name = "message")
{
    // Each message is a single Date line, so the list shows one row per message, and its row text
    // begins with "Date: <name> <number> ".
    QByteArray mailbox;
    for (int i = 0; i < count; ++i)
        mailbox += "Date: " + name + " " + QByteArray::number(i) + "\n";
    return mailbox;
}

} // namespace

// Each test slot runs between init and cleanup on a window of its own, so no row interface
// outlives the test that made it.
class CheckListAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    // Installed once for the whole run, before the first window is made.
    void initTestCase() { installCheckListAccessibility(); }
    void init()
    {
        window = std::make_unique<Window>();
        // QVERIFY2 names the widgets the window could not find, and a test stops here rather than
        // failing later on a null pointer.
        QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
    }
    // Destroying the window here also takes its row interfaces with it, as rowsGoWithTheWindow
    // checks.
    void cleanup() { window.reset(); }

    void rowsAreCheckBoxesNamedByTheirText();
    void rowsReadTheTicksAndTheSelectionWhenAsked();
    void rowsKeepTheirIdentityAndKnowTheirPlace();
    void toggleTicksAndUnticksTheRow();
    void rowsOutOfViewAreInvisible();
    void aNewListGivesNewRows();
    void listLeavesTheFocusedListOnItsFirstRow_data();
    void listLeavesTheFocusedListOnItsFirstRow();
    void rowsGoWithTheWindow();

private:
    void list(const QByteArray& mailbox);
    // Asked afresh at each call, so the identity checks compare results from separate queries.
    QAccessibleInterface* lista() const { return QAccessible::queryAccessibleInterface(window->lista); }

    std::unique_ptr<Window> window;
    QTemporaryDir directory;
};

// The menu action runs as the menu bar would run it, reading the path from plik_t.
void CheckListAccessibleTest::list(const QByteArray& mailbox)
{
    window->plik_t->setText(writeFile(directory, "Inbox", mailbox));
    window->trigger("List1");
}

void CheckListAccessibleTest::rowsAreCheckBoxesNamedByTheirText()
{
    list(messages(3));
    QCOMPARE(lista()->role(), QAccessible::List);
    QVERIFY(lista()->state().multiSelectable);
    QCOMPARE(lista()->childCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* child = lista()->child(row);
        QVERIFY(child != nullptr && child->isValid());
        QCOMPARE(child->role(), QAccessible::CheckBox);
        QCOMPARE(child->text(QAccessible::Name), window->lista->item(row)->text());
        QVERIFY(child->text(QAccessible::Name).startsWith(QStringLiteral("Date: message %1 ").arg(row)));
        QVERIFY(child->state().checkable);
        QVERIFY(!child->state().checked);
    }
    // Out-of-range rows on either side give no interface: with three rows, child(3) and child(-1)
    // are both null.
    QCOMPARE(lista()->child(3), nullptr);
    QCOMPARE(lista()->child(-1), nullptr);
}

void CheckListAccessibleTest::rowsReadTheTicksAndTheSelectionWhenAsked()
{
    list(messages(3));
    // The row is taken once, before the ticks change, so each state check shows the tick and
    // selection read at the time of asking.
    QAccessibleInterface* row = lista()->child(1);
    window->lista->item(1)->setCheckState(Qt::Checked);
    QVERIFY(row->state().checked);
    window->lista->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!row->state().checked);

    QVERIFY(!row->state().selected);
    window->lista->item(1)->setSelected(true);
    QVERIFY(row->state().selected);

    window->lista->setFocus();
    // NoUpdate makes row 1 current without selecting it, so focus is checked apart from selection.
    window->lista->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QVERIFY(row->state().focused);
    QCOMPARE(lista()->focusChild(), row);
    QVERIFY(!lista()->child(0)->state().focused);
}

void CheckListAccessibleTest::rowsKeepTheirIdentityAndKnowTheirPlace()
{
    list(messages(3));
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* child = lista()->child(row);
        // A second query for the same row returns the same interface pointer.
        QCOMPARE(lista()->child(row), child);
        QCOMPARE(lista()->indexOfChild(child), row);
        QCOMPARE(child->parent(), lista());
        const QRect shown = window->lista->visualItemRect(window->lista->item(row));
        // The row's rectangle is its visual rect in viewport coordinates, moved to screen
        // coordinates.
        QCOMPARE(child->rect(), QRect(window->lista->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
        QCOMPARE(lista()->childAt(child->rect().center().x(), child->rect().center().y()), child);
    }
    const QRect below = lista()->child(2)->rect();
    // Five pixels below the last of three rows there is no row, so childAt finds nothing.
    QCOMPARE(lista()->childAt(below.center().x(), below.bottom() + 5), nullptr);
    QCOMPARE(lista()->indexOfChild(lista()), -1);
}

void CheckListAccessibleTest::toggleTicksAndUnticksTheRow()
{
    list(messages(3));
    QAccessibleActionInterface* actions = lista()->child(2)->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(checkedRows(*window->lista), QList<int>{2});
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(checkedRows(*window->lista), QList<int>{});
}

void CheckListAccessibleTest::rowsOutOfViewAreInvisible()
{
    // Forty rows do not all fit in the view, so row 39 starts out of sight and row 0 in sight, and
    // scrolling to the bottom swaps them.
    list(messages(40));
    QVERIFY(!lista()->child(0)->state().invisible);
    QVERIFY(lista()->child(39)->state().invisible);
    window->lista->scrollToBottom();
    QVERIFY(lista()->child(0)->state().invisible);
    QVERIFY(!lista()->child(39)->state().invisible);
}

void CheckListAccessibleTest::aNewListGivesNewRows()
{
    list(messages(3));
    // The id is kept rather than the pointer, because the interface it names must be gone after
    // the next List.
    const QAccessible::Id before = QAccessible::uniqueId(lista()->child(0));
    window->lista->item(0)->setCheckState(Qt::Checked);
    // Two new rows replace three: the tick on the old row 0 does not carry over, and the old id
    // finds no interface.
    list(messages(2, "other"));
    QCOMPARE(lista()->childCount(), 2);
    QAccessibleInterface* row = lista()->child(0);
    QVERIFY(row->isValid());
    QVERIFY(row->text(QAccessible::Name).startsWith(QStringLiteral("Date: other 0 ")));
    QVERIFY(!row->state().checked);
    QCOMPARE(QAccessible::accessibleInterface(before), nullptr);
    QCOMPARE(lista()->child(2), nullptr);
}

void CheckListAccessibleTest::listLeavesTheFocusedListOnItsFirstRow_data()
{
    QTest::addColumn<bool>("focusInTheList");
    QTest::addColumn<int>("messageCount");
    QTest::addColumn<int>("currentRow");
    // With focus in the list, two messages leave row 0 current, and no message leaves no current
    // row (-1).
    QTest::newRow("focus in the list") << true << 2 << 0;
    QTest::newRow("focus in the list, no message") << true << 0 << -1;
    // The focus makes the first row current when it comes.
    QTest::newRow("focus in the edit") << false << 2 << -1;
}

void CheckListAccessibleTest::listLeavesTheFocusedListOnItsFirstRow()
{
    QFETCH(bool, focusInTheList);
    QFETCH(int, messageCount);
    QFETCH(int, currentRow);
    list(messages(3));
    window->lista->setFocus();
    // Without NoUpdate this also selects row 2, so the empty selection checked later shows the new
    // List cleared it.
    window->lista->setCurrentRow(2);
    QVERIFY(window->lista->item(2)->isSelected());
    if (!focusInTheList)
        window->plik_t->setFocus();
    // As a click on the menu bar runs it: the focus stays where it is.
    list(messages(messageCount, "other"));
    QCOMPARE(window->lista->hasFocus(), focusInTheList);
    QCOMPARE(window->lista->currentRow(), currentRow);
    QVERIFY(window->lista->selectedItems().isEmpty());
    if (currentRow >= 0) {
        QAccessibleInterface* row = lista()->child(currentRow);
        QCOMPARE(lista()->focusChild(), row);
        QVERIFY(row->state().focused);
        QVERIFY(!row->state().selected);
    }
}

void CheckListAccessibleTest::rowsGoWithTheWindow()
{
    list(messages(3));
    // The id is taken while the window lives, then looked up after the window is destroyed.
    const QAccessible::Id row = QAccessible::uniqueId(lista()->child(1));
    QVERIFY(QAccessible::accessibleInterface(row) != nullptr);
    window.reset();
    QCOMPARE(QAccessible::accessibleInterface(row), nullptr);
}

// QTEST_MAIN makes the application and runs the slots in order, with init and cleanup around each.
QTEST_MAIN(CheckListAccessibleTest)
#include "CheckListAccessibleTest.moc"
