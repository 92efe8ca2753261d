// SPDX-License-Identifier: GPL-3.0-or-later
// Check marks and selection in the message list: by mouse and keyboard, and by the six
// commands of its popup menu.

#include "Mailboxes.h"
#include "Window.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

/// A mailbox of `count` messages, one line each.
QByteArray messages(int count)
{
    // Each message is a single Date line, so count messages give count items; for 3 the mailbox is
    // "Date: message 0" to "Date: message 2", and 0 gives an empty mailbox.
    QByteArray mailbox;
    for (int i = 0; i < count; ++i)
        mailbox += "Date: message " + QByteArray::number(i) + "\n";
    return mailbox;
}

/// Where a click hits the check box of the item in that row.
QPoint checkBoxOf(const QListWidget& list, int row)
{
    // The option describes an item with a check box and text in that row's rectangle, so the style
    // returns the indicator's rectangle as it lays that item out.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.widget = &list;
    option.rect = list.visualItemRect(list.item(row));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list.item(row)->text();
    option.checkState = list.item(row)->checkState();
    // The rectangle is in viewport coordinates, as visualItemRect is, so the point must be given
    // to the viewport, not to the list.
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

/// Where a click hits the text of the item in that row.
QPoint textOf(const QListWidget& list, int row)
{
    // The centre of the whole row, which the tests take to lie on the text and clear of the check
    // box.
    return list.visualItemRect(list.item(row)).center();
}

} // namespace

class SelectionTest : public QObject {
    Q_OBJECT

private slots:
    // A new window for each test, so no list, selection or checks carry over from the one before.
    void init()
    {
        window = std::make_unique<Window>();
        QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
    }
    void cleanup() { window.reset(); }

    void popupCommandsChangeEveryItem_data();
    void popupCommandsChangeEveryItem();
    void selectAllThenCheckSelectedTreatsEveryMessage();
    void clickOnTheBoxTicksAndUnticks();
    void clickOnTheBoxMakesItsItemCurrentForTheSpaceBar();
    void spaceBarTicksTheFocusedItem();
    void clicksSelectWithShiftAndCtrl();
    void rightClickOpensThePopupMenuAndKeepsTheSelection();
    void shiftF10OpensThePopupMenuAtTheCurrentItem();

private:
    // Writes the mailbox to Inbox in the shared folder and lists it; each call overwrites the same
    // file.
    void list(const QByteArray& mailbox);

    std::unique_ptr<Window> window;
    // Lives as long as the test object, so Inbox stays in one folder across all tests and is
    // rewritten by each.
    QTemporaryDir directory;
};

void SelectionTest::list(const QByteArray& mailbox)
{
    window->plik_t->setText(writeFile(directory, "Inbox", mailbox));
    window->trigger("List1");
}

void SelectionTest::popupCommandsChangeEveryItem_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<QList<int>>("checkedAfter");

    // Worked case with six items, rows 1, 2 and 4 selected and 0, 2 and 5 checked: Check selected
    // adds 1 and 4 to give 0, 1, 2, 4, 5; Uncheck selected removes 2 to leave 0 and 5; Invert
    // selection gives 0, 3, 5; Invert checks gives 1, 3, 4.
    const QList<int> sel = {1, 2, 4}, chk = {0, 2, 5};
    QTest::newRow("Select all") << 6 << sel << chk << QStringList{"Selectall2"} << QList<int>{0, 1, 2, 3, 4, 5} << chk;
    QTest::newRow("Diselect all") << 6 << sel << chk << QStringList{"Diselectall1"} << QList<int>{} << chk;
    QTest::newRow("Check selected") << 6 << sel << chk << QStringList{"Selectselected1"} << sel
                                    << QList<int>{0, 1, 2, 4, 5};
    QTest::newRow("Uncheck selected") << 6 << sel << chk << QStringList{"Diselectchecked1"} << sel << QList<int>{0, 5};
    QTest::newRow("Invert selection") << 6 << sel << chk << QStringList{"Invertselection1"} << QList<int>{0, 3, 5}
                                      << chk;
    QTest::newRow("Invert checks") << 6 << sel << chk << QStringList{"Invertchecks1"} << sel << QList<int>{1, 3, 4};
    // Every command in turn on a list with no items must leave nothing selected and nothing
    // checked.
    QTest::newRow("every command on an empty list")
        << 0 << QList<int>{} << QList<int>{} << QStringList{"Selectall2",       "Diselectall1",     "Selectselected1",
                                                            "Diselectchecked1", "Invertselection1", "Invertchecks1"}
        << QList<int>{} << QList<int>{};
}

void SelectionTest::popupCommandsChangeEveryItem()
{
    QFETCH(int, items);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, commands);
    QFETCH(QList<int>, selectedAfter);
    QFETCH(QList<int>, checkedAfter);
    list(messages(items));
    QCOMPARE(window->lista->count(), items);
    // Selection and checks are set on the items directly, not by clicks, so only the commands
    // under test change them.
    for (int row : selected)
        window->lista->item(row)->setSelected(true);
    for (int row : checked)
        window->lista->item(row)->setCheckState(Qt::Checked);

    for (const QString& command : commands)
        window->trigger(qPrintable(command));
    QCOMPARE(selectedRows(*window->lista), selectedAfter);
    QCOMPARE(checkedRows(*window->lista), checkedAfter);
}

void SelectionTest::selectAllThenCheckSelectedTreatsEveryMessage()
{
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    // With every row selected, Check selected ticks all three, so Execute! treats each message and
    // the file must equal the mailbox without attachments.
    window->trigger("Selectall2");
    window->trigger("Selectselected1");
    window->trigger("Execute1");
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutAttachments);
}

void SelectionTest::clickOnTheBoxTicksAndUnticks()
{
    list(messages(3));
    QWidget* viewport = window->lista->viewport();
    // Clicks go to the viewport, which receives the list's mouse events.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, checkBoxOf(*window->lista, 1));
    QCOMPARE(checkedRows(*window->lista), QList<int>({1}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, checkBoxOf(*window->lista, 2));
    QCOMPARE(checkedRows(*window->lista), QList<int>({1, 2}));
    // A second click on the box of row 1 unticks it, while row 2 stays ticked.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, checkBoxOf(*window->lista, 1));
    QCOMPARE(checkedRows(*window->lista), QList<int>({2}));
    // A click on the text selects and leaves the check mark alone.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, textOf(*window->lista, 0));
    QCOMPARE(checkedRows(*window->lista), QList<int>({2}));
    QCOMPARE(selectedRows(*window->lista), QList<int>({0}));
}

void SelectionTest::clickOnTheBoxMakesItsItemCurrentForTheSpaceBar()
{
    list(messages(5));
    QWidget* viewport = window->lista->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, textOf(*window->lista, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, textOf(*window->lista, 1));
    // Rows 0 and 1 are selected by the shift-click; the box click on row 3 ticks it and makes it
    // current but leaves the selection at 0 and 1, so the space bar that follows acts on row 3 and
    // unticks it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, checkBoxOf(*window->lista, 3));
    QCOMPARE(checkedRows(*window->lista), QList<int>({3}));
    QCOMPARE(window->lista->currentRow(), 3);
    QCOMPARE(selectedRows(*window->lista), QList<int>({0, 1}));
    QCOMPARE(QApplication::focusWidget(), window->lista);
    QTest::keyClick(window->lista, Qt::Key_Space);
    QCOMPARE(checkedRows(*window->lista), QList<int>());
    // Down moves the current row from 3 to 4, and space ticks row 4.
    QTest::keyClick(window->lista, Qt::Key_Down);
    QTest::keyClick(window->lista, Qt::Key_Space);
    QCOMPARE(checkedRows(*window->lista), QList<int>({4}));
}

void SelectionTest::spaceBarTicksTheFocusedItem()
{
    list(messages(3));
    // Focus and current row are set directly, so space acts on row 2 without any click.
    window->lista->setFocus();
    window->lista->setCurrentRow(2);
    QTest::keyClick(window->lista, Qt::Key_Space);
    QCOMPARE(checkedRows(*window->lista), QList<int>({2}));
    QTest::keyClick(window->lista, Qt::Key_Up);
    QTest::keyClick(window->lista, Qt::Key_Space);
    QCOMPARE(checkedRows(*window->lista), QList<int>({1, 2}));
    // Space again on row 1 unticks it: the key toggles the mark.
    QTest::keyClick(window->lista, Qt::Key_Space);
    QCOMPARE(checkedRows(*window->lista), QList<int>({2}));
}

void SelectionTest::clicksSelectWithShiftAndCtrl()
{
    list(messages(6));
    QWidget* viewport = window->lista->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, textOf(*window->lista, 1));
    QCOMPARE(selectedRows(*window->lista), QList<int>({1}));
    // Shift extends from the anchor at row 1 to row 3; Ctrl then adds 5, Ctrl on 2 takes it out to
    // leave 1, 3, 5, and the plain click on 4 replaces the whole selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, textOf(*window->lista, 3));
    QCOMPARE(selectedRows(*window->lista), QList<int>({1, 2, 3}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, textOf(*window->lista, 5));
    QCOMPARE(selectedRows(*window->lista), QList<int>({1, 2, 3, 5}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, textOf(*window->lista, 2));
    QCOMPARE(selectedRows(*window->lista), QList<int>({1, 3, 5}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, textOf(*window->lista, 4));
    QCOMPARE(selectedRows(*window->lista), QList<int>({4}));
    // No click on the text ticks a box.
    QCOMPARE(checkedRows(*window->lista), QList<int>());
}

void SelectionTest::rightClickOpensThePopupMenuAndKeepsTheSelection()
{
    list(messages(6));
    for (int row : {1, 2})
        window->lista->item(row)->setSelected(true);
    QWidget* viewport = window->lista->viewport();
    const QPoint at = textOf(*window->lista, 4);
    // A right click on row 4, which is not selected, leaves the selection at rows 1 and 2.
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QCOMPARE(selectedRows(*window->lista), QList<int>({1, 2}));

    // QTest's right click sends no context menu event, so the request is sent here at the same
    // point.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &request);
    QVERIFY(window->PopupMenu1->isVisible());
    // The menu's corner must be within a Manhattan distance of 2 from the click point, to allow
    // for rounding in the mapping to global coordinates.
    QVERIFY((window->PopupMenu1->geometry().topLeft() - viewport->mapToGlobal(at)).manhattanLength() < 2);
    // Triggered directly, not clicked; it acts on the kept selection, rows 1 and 2, not on row 4
    // under the click.
    window->PopupMenu1->actions().at(2)->trigger(); // "Check selected"
    // Hidden here, since triggering the action directly does not close the menu.
    window->PopupMenu1->hide();
    QCOMPARE(checkedRows(*window->lista), QList<int>({1, 2}));
}

void SelectionTest::shiftF10OpensThePopupMenuAtTheCurrentItem()
{
    list(messages(6));
    window->lista->item(1)->setSelected(true);
    // NoUpdate makes row 4 current without selecting it, so the menu's place can only come from
    // the current item, not from the selection at row 1.
    window->lista->selectionModel()->setCurrentIndex(window->lista->model()->index(4, 0),
                                                     QItemSelectionModel::NoUpdate);
    window->lista->setFocus();
    QTest::keyClick(window->lista, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(window->PopupMenu1->isVisible());
    const QPoint row = window->lista->viewport()->mapToGlobal(textOf(*window->lista, 4));
    // The menu must open at the centre of row 4, the point textOf gives, within the same margin as
    // for the right click.
    QVERIFY2((window->PopupMenu1->geometry().topLeft() - row).manhattanLength() < 2,
             qPrintable(QStringLiteral("the menu is at %1,%2, the row at %3,%4")
                            .arg(window->PopupMenu1->x())
                            .arg(window->PopupMenu1->y())
                            .arg(row.x())
                            .arg(row.y())));
    window->PopupMenu1->hide();
    // Opening the menu from the keyboard changes neither the selection nor the current row.
    QCOMPARE(selectedRows(*window->lista), QList<int>({1}));
    QCOMPARE(window->lista->currentRow(), 4);

    // F10 alone belongs to the menu bar, not to the popup menu.
    QTest::keyClick(window->lista, Qt::Key_F10);
    // Plain F10 must leave the popup menu closed.
    QVERIFY(!window->PopupMenu1->isVisible());
}

QTEST_MAIN(SelectionTest)
#include "SelectionTest.moc"
