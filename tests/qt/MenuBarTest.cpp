// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar's three commands from the keyboard and under the mouse: which item is current
// after Alt, F10 and the arrow keys, and that the current item, and only it, is drawn otherwise.

#include "Application.h"
#include "Mailboxes.h"
#include "Window.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

class MenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(); }
    void init();
    void cleanup() { window.reset(); }

    void keysMoveTheCurrentItem_data();
    void keysMoveTheCurrentItem();
    void returnRunsTheCurrentCommandAndGivesTheFocusBack();
    void itemUnderTheMouseIsCurrentAndDrawnSo();

private:
    /// Presses each key in turn, at whatever control has the focus, as a user would.
    void press(const QList<int>& keys);
    /// What the bar shows of each of its items.
    QList<QImage> itemImages() const;
    /// Fails unless the item with that name, and no other, looks other than the idle bar did.
    void verifyOnlyDrawnAsCurrent(const QString& name);

    std::unique_ptr<Window> window;
    QList<QImage> idle;
};

void MenuBarTest::init()
{
    window = std::make_unique<Window>();
    QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
    window->main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window->main));
    QCOMPARE(QApplication::focusWidget(), window->plik_t);
    QCOMPARE(window->MainMenu1->activeAction(), nullptr);
    idle = itemImages();
}

void MenuBarTest::press(const QList<int>& keys)
{
    for (const int key : keys) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        // Alt comes with its own modifier, as the window system sends it.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
    }
}

QList<QImage> MenuBarTest::itemImages() const
{
    const QImage bar = window->MainMenu1->grab().toImage();
    QList<QImage> images;
    const qreal scale = bar.devicePixelRatio();
    for (QAction* action : window->MainMenu1->actions()) {
        const QRect item = window->MainMenu1->actionGeometry(action);
        images << bar.copy(QRect(item.topLeft() * scale, item.size() * scale));
    }
    return images;
}

void MenuBarTest::verifyOnlyDrawnAsCurrent(const QString& name)
{
    const QList<QImage> now = itemImages();
    const QList<QAction*> actions = window->MainMenu1->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const bool current = actions[i]->objectName() == name;
        QVERIFY2((now[i] != idle[i]) == current,
                 qPrintable(actions[i]->objectName() +
                            (current ? " is current but drawn as before" : " is not current but drawn otherwise")));
    }
}

void MenuBarTest::keysMoveTheCurrentItem_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("current");
    QTest::newRow("Alt") << QList<int>{Qt::Key_Alt} << "Open1";
    QTest::newRow("Alt Right") << QList<int>{Qt::Key_Alt, Qt::Key_Right} << "List1";
    QTest::newRow("Alt Right Right") << QList<int>{Qt::Key_Alt, Qt::Key_Right, Qt::Key_Right} << "Execute1";
    QTest::newRow("Alt Right Right Left")
        << QList<int>{Qt::Key_Alt, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << "List1";
    QTest::newRow("F10") << QList<int>{Qt::Key_F10} << "Open1";
    QTest::newRow("F10 Right Right") << QList<int>{Qt::Key_F10, Qt::Key_Right, Qt::Key_Right} << "Execute1";
    QTest::newRow("Alt Alt") << QList<int>{Qt::Key_Alt, Qt::Key_Alt} << "";
    QTest::newRow("F10 F10") << QList<int>{Qt::Key_F10, Qt::Key_F10} << "";
    QTest::newRow("F10 Right Escape") << QList<int>{Qt::Key_F10, Qt::Key_Right, Qt::Key_Escape} << "";
    QTest::newRow("Alt Right F10") << QList<int>{Qt::Key_Alt, Qt::Key_Right, Qt::Key_F10} << "";
}

void MenuBarTest::keysMoveTheCurrentItem()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, current);
    press(keys);
    const QAction* active = window->MainMenu1->activeAction();
    QCOMPARE(active ? active->objectName() : QString(), current);
    // On the bar the keyboard is on the bar; off it, back where it was.
    QCOMPARE(QApplication::focusWidget(),
             current.isEmpty() ? static_cast<QWidget*>(window->plik_t) : static_cast<QWidget*>(window->MainMenu1));
    verifyOnlyDrawnAsCurrent(current);
}

void MenuBarTest::returnRunsTheCurrentCommandAndGivesTheFocusBack()
{
    QTemporaryDir directory;
    window->plik_t->setText(writeFile(directory, "Inbox", kThreeMessages));
    press({Qt::Key_F10, Qt::Key_Right, Qt::Key_Return});
    QCOMPARE(window->lista->count(), 3);
    QCOMPARE(QApplication::focusWidget(), window->plik_t);
    press({Qt::Key_Alt, Qt::Key_Right, Qt::Key_Return});
    QCOMPARE(window->lista->count(), 3);
    QCOMPARE(QApplication::focusWidget(), window->plik_t);
}

void MenuBarTest::itemUnderTheMouseIsCurrentAndDrawnSo()
{
    QMenuBar* bar = window->MainMenu1;
    QWindow* handle = window->main.windowHandle();
    // Through the window, as the window system moves the mouse, so that the bar also sees it leave.
    for (const char* name : {"List1", "Execute1", "Open1"}) {
        QAction* action = window->main.findChild<QAction*>(QLatin1String(name));
        QTest::mouseMove(handle, bar->mapTo(&window->main, bar->actionGeometry(action).center()));
        QCOMPARE(bar->activeAction(), action);
        verifyOnlyDrawnAsCurrent(QLatin1String(name));
    }
    QTest::mouseMove(handle, window->lista->mapTo(&window->main, window->lista->rect().center()));
    QCOMPARE(bar->activeAction(), nullptr);
    verifyOnlyDrawnAsCurrent(QString());
    QCOMPARE(QApplication::focusWidget(), window->plik_t);
}

QTEST_MAIN(MenuBarTest)
#include "MenuBarTest.moc"
