// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it starts: names, places and sizes of its controls, its menus and their
// captions, its look, and what closing it leaves behind.

#include "Window.h"
#include "Application.h"
#include "Mailboxes.h"

#include <QAction>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Each test gets a fresh window from init, and cleanup destroys it, so no state carries over from
// one test to the next.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(); }
    void init()
    {
        window = std::make_unique<Window>();
        QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
    }
    void cleanup() { window.reset(); }

    void isTheMainWindowCaptionedQuillmere();
    void hasItsPlaceAndOuterSize();
    void controlsHaveTheirPlacesAndSizes_data();
    void controlsHaveTheirPlacesAndSizes();
    void controlsKeepPlacesWhenTheWindowIsResized();
    void controlsAreCreatedInDeclarationOrder();
    void editLabelStandsAboveTheEdit();
    void editLabelEndsBeforeTheCount();
    void startsEmpty();
    void listIsACheckListWithExtendedSelection();
    void mainMenuHoldsThreeCommandsOnTheBar();
    void popupMenuHoldsTheSixSelectionCommands();
    void nothingHasAnAcceleratorOrShortcut();
    void tabOrderRunsFromPathToList();
    void looksLikeTheFormDescription();
    void applicationIsTitledWithVersionAndIcon();
    void closingWritesNothing();

private:
    std::unique_ptr<Window> window;
};

void WindowTest::isTheMainWindowCaptionedQuillmere()
{
    QCOMPARE(window->main.objectName(), QStringLiteral("main"));
    QCOMPARE(window->main.windowTitle(), QStringLiteral("Quillmere"));
}

void WindowTest::hasItsPlaceAndOuterSize()
{
    // The test platform draws no frame, so the outer and the inner geometry agree.
    QCOMPARE(window->main.frameGeometry(), QRect(192, 107, 733, 348));
}

void WindowTest::controlsHaveTheirPlacesAndSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The rectangles are relative to the client area below the menu bar, which the controls must
    // be direct children of.
    QTest::newRow("plik_t") << "plik_t" << QRect(0, 16, 721, 21);
    QTest::newRow("lista") << "lista" << QRect(0, 40, 721, 249);
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(448, 0, 273, 9);
}

void WindowTest::controlsHaveTheirPlacesAndSizes()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* control = window->client->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable("no control " + name));
    QCOMPARE(control->parentWidget(), window->client);
    QCOMPARE(control->geometry(), geometry);
}

void WindowTest::controlsKeepPlacesWhenTheWindowIsResized()
{
    QWidget* controls[] = {window->plik_t, window->lista,   window->ProgressBar1,
                           window->ilosc,  window->procent, window->z};
    QList<QRect> before;
    for (QWidget* control : controls)
        before << control->geometry();
    // Shrinking and then enlarging the window must leave every control where it was, so the
    // controls sit at fixed places rather than following the window's size.
    window->main.resize(400, 200);
    window->main.resize(1000, 700);
    QList<QRect> after;
    for (QWidget* control : controls)
        after << control->geometry();
    QCOMPARE(after, before);
}

void WindowTest::controlsAreCreatedInDeclarationOrder()
{
    QStringList order;
    for (QObject* child : window->client->children()) {
        // children() lists objects in creation order. Unnamed objects, and helpers whose names
        // contain a dot such as "plik_t.EditLabel", are skipped.
        if (const QString name = child->objectName(); !name.isEmpty() && !name.contains(u'.'))
            order << name;
    }
    QCOMPARE(order, QStringList({"plik_t", "lista", "ProgressBar1", "ilosc", "procent", "z"}));
    QStringList windowParts;
    for (QObject* child : window->main.children()) {
        // Only the dialog and the two menus among the main window's children are checked, in their
        // creation order.
        if (child->inherits("OpenDialog") || child->inherits("QMenuBar") || child->inherits("QMenu"))
            windowParts << child->objectName();
    }
    QCOMPARE(windowParts, QStringList({"otworz_c", "MainMenu1", "PopupMenu1"}));
}

void WindowTest::editLabelStandsAboveTheEdit()
{
    auto* label = window->client->findChild<QLabel*>("plik_t.EditLabel");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Filename of the mailbox"));
    QCOMPARE(label->buddy(), window->plik_t);
    QCOMPARE(label->x(), 0);
    // The first row below the label, plus a three-pixel gap, must be the edit's top. With plik_t
    // at y 16 this puts the label's bottom() at 12.
    QCOMPARE(label->geometry().bottom() + 1 + 3, window->plik_t->y());
    QCOMPARE(label->size(), label->sizeHint());
}

void WindowTest::editLabelEndsBeforeTheCount()
{
    auto* label = window->client->findChild<QLabel*>("plik_t.EditLabel");
    QVERIFY(label);
    // Run also with a font configuration of only one face, which the label must then be using.
    if (const QString family = qEnvironmentVariable("QUILLMERE_TEST_FONT_FAMILY"); !family.isEmpty())
        QCOMPARE(QFontInfo(label->font()).family(), family);
    // "10000" stands for the widest count expected here, and adjustSize sizes the count label to
    // it before the label's right edge is measured.
    window->ilosc->setText(QStringLiteral("10000"));
    window->ilosc->adjustSize();
    // The label's right edge plus a four-pixel gap must not pass the count label's x, which is 128
    // at start.
    QVERIFY2(label->geometry().right() + 1 + 4 <= window->ilosc->x(),
             qPrintable(QStringLiteral("the label ends at %1").arg(label->geometry().right() + 1)));
    QCOMPARE(label->size(), label->sizeHint());

    // Only the stretch may differ from the window's font, and only as far as the text needs.
    QFont font = label->font();
    QCOMPARE(font.families(), window->client->font().families());
    QCOMPARE(font.pixelSize(), window->client->font().pixelSize());
    // Stretch 0 means that no stretch was set. For a stretch from 1 to 99, one step more must no
    // longer fit, so the chosen stretch is the widest one that fits.
    if (const int stretch = font.stretch(); stretch != 0 && stretch < 100) {
        font.setStretch(stretch + 1);
        QLabel wider(label->text());
        wider.setFont(font);
        QVERIFY2(wider.sizeHint().width() + 4 > window->ilosc->x(),
                 qPrintable(QStringLiteral("stretch %1 fits too").arg(stretch + 1)));
    }
}

void WindowTest::startsEmpty()
{
    QCOMPARE(window->plik_t->text(), QString());
    QCOMPARE(window->lista->count(), 0);
    for (QLabel* label : {window->ilosc, window->procent, window->z}) {
        QCOMPARE(label->text(), QString());
        // Even an empty label must keep its size hint, and the positions below are where the three
        // labels start.
        QCOMPARE(label->size(), label->sizeHint());
    }
    QCOMPARE(window->ilosc->pos(), QPoint(128, 0));
    QCOMPARE(window->procent->pos(), QPoint(208, 0));
    QCOMPARE(window->z->pos(), QPoint(336, 0));
    QCOMPARE(window->ProgressBar1->minimum(), 0);
    QCOMPARE(window->ProgressBar1->maximum(), 100);
    QCOMPARE(window->ProgressBar1->value(), 0);
    QVERIFY(!window->ProgressBar1->isTextVisible());
}

void WindowTest::listIsACheckListWithExtendedSelection()
{
    QTemporaryDir directory;
    window->plik_t->setText(writeFile(directory, "Inbox", kThreeMessages));
    // Listing the three-message fixture fills the list, so the item flags, check states and row
    // heights can be checked on real items.
    window->trigger("List1");
    QCOMPARE(window->lista->count(), 3);
    QCOMPARE(window->lista->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window->lista->contextMenuPolicy(), Qt::CustomContextMenu);
    for (int row = 0; row < window->lista->count(); ++row) {
        const QListWidgetItem* item = window->lista->item(row);
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        QCOMPARE(item->checkState(), Qt::Unchecked);
        // Each row must be 13 pixels high.
        QCOMPARE(window->lista->visualItemRect(item).height(), 13);
    }
}

void WindowTest::mainMenuHoldsThreeCommandsOnTheBar()
{
    // A menu bar that is not native is a widget inside the window, so its actions can be checked
    // on the test platform.
    QVERIFY(!window->MainMenu1->isNativeMenuBar());
    QCOMPARE(window->main.menuBar(), window->MainMenu1);
    QStringList names, captions;
    for (QAction* action : window->MainMenu1->actions()) {
        names << action->objectName();
        captions << action->text();
        QVERIFY2(!action->menu(), qPrintable(action->objectName() + " opens a submenu"));
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(names, QStringList({"Open1", "List1", "Execute1"}));
    QCOMPARE(captions, QStringList({"Open...", "List", "Execute!"}));
}

void WindowTest::popupMenuHoldsTheSixSelectionCommands()
{
    QStringList names, captions;
    for (QAction* action : window->PopupMenu1->actions()) {
        names << action->objectName();
        captions << action->text();
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(names, QStringList({"Selectall2", "Diselectall1", "Selectselected1", "Diselectchecked1",
                                 "Invertselection1", "Invertchecks1"}));
    QCOMPARE(captions, QStringList({"Select all", "Diselect all", "Check selected", "Uncheck selected",
                                    "Invert selection", "Invert checks"}));
}

void WindowTest::nothingHasAnAcceleratorOrShortcut()
{
    const QList<QAction*> actions = window->main.findChildren<QAction*>();
    // The nine are the three commands on the bar and the six in the pop-up menu; any further
    // actions are checked too.
    QVERIFY(actions.size() >= 9);
    for (const QAction* action : actions) {
        // In Qt, '&' in a caption marks a mnemonic, so its absence means no access key.
        QVERIFY2(!action->text().contains(u'&'), qPrintable(action->text()));
        QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->text()));
    }
    QVERIFY(window->main.findChildren<QShortcut*>().isEmpty());
    for (const QLabel* label : window->main.findChildren<QLabel*>())
        QVERIFY2(!label->text().contains(u'&'), qPrintable(label->text()));
}

void WindowTest::tabOrderRunsFromPathToList()
{
    window->main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window->main));
    // Focus starts on the path edit, and Tab cycles between the edit and the list only. The bar
    // and the labels never take focus.
    QCOMPARE(QApplication::focusWidget(), window->plik_t);
    QTest::keyClick(window->plik_t, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->lista);
    QTest::keyClick(window->lista, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->plik_t);
    QCOMPARE(window->ProgressBar1->focusPolicy(), Qt::NoFocus);
    for (const QLabel* label : window->main.findChildren<QLabel*>())
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void WindowTest::looksLikeTheFormDescription()
{
    const QFont font = window->plik_t->font();
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.pixelSize(), 11);
    // The list and the count label use the very same font as the path edit.
    QCOMPARE(window->lista->font(), font);
    QCOMPARE(window->ilosc->font(), font);
    QVERIFY(window->client->autoFillBackground());
    // The background is the button-face colour of the scheme in use.
    QCOMPARE(window->client->backgroundRole(), QPalette::Button);
    // The client area takes its fill from the application palette's button colour, not from a
    // fixed colour.
    QCOMPARE(window->client->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
}

void WindowTest::applicationIsTitledWithVersionAndIcon()
{
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Quillmere"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("0.1.0.0"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("example.quillmere.quillmere"));
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!window->main.windowIcon().availableSizes().isEmpty());
}

void WindowTest::closingWritesNothing()
{
    QTemporaryDir directory;
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    window->lista->item(0)->setCheckState(Qt::Checked);
    // close() returns true only when the close was accepted.
    QVERIFY(window->main.close());
    window.reset();
    QCOMPARE(readFile(mailbox), kThreeMessages);
    // The Hidden flag also lists dot files, so nothing left beside the mailbox would go unseen.
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"Inbox"}));
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
