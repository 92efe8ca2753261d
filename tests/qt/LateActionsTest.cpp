// SPDX-License-Identifier: GPL-3.0-or-later
// What arrives while List or Execute! runs on the real window: a menu command, a popup command,
// an accessibility client's toggle of a row, a close and the session's end each wait for the
// command's end, and the command does what the driver does with the marks it started with.

#include "Application.h"
#include "Mailboxes.h"
#include "ModalRecorder.h"
#include "Window.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

enum class Arrival { menuCommand, popupCommand, rowToggle, close, sessionEnd };

/// A mailbox whose passes span many turns of the window's event loop: a message of four million
/// lines, whose progress is painted before the pass reaches the three messages after it.
QByteArray longMailbox()
{
    return "From - Sun Dec 31 00:00:00 2006\nDate: Sun, 31 Dec 2006 13:00:00 +0100\n\n" +
           QByteArray("body line\n").repeated(4'000'000) + kThreeMessages;
}

/// What the driver makes of the mailbox with the steps.
QByteArray driverResult(const QTemporaryDir& directory, const QByteArray& mailbox, const QStringList& steps)
{
    const QString copy = writeFile(directory, "DriversCopy", mailbox);
    QProcess driver;
    driver.start(QStringLiteral(QUILLMERE_DRIVER), QStringList{"path=" + copy} + steps);
    if (!driver.waitForFinished(120'000) || driver.exitCode() != 0)
        qFatal("the driver failed: %s", driver.readAllStandardError().constData());
    return readFile(copy);
}

/// Runs the action once, at the first paint of the widget: within the command that paints it,
/// which may have ended its work but not yet on the window's thread.
class AtFirstPaint : public QObject {
public:
    AtFirstPaint(QWidget& widget, std::function<void()> action) : action_(std::move(action))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && action_) {
            watched->removeEventFilter(this);
            std::exchange(action_, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

class LateActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { window.reset(); }

    void waitForTheCommandsEnd_data();
    void waitForTheCommandsEnd();

private:
    void arrive(Arrival arrival, const QByteArray& command);

    QByteArray mailbox;
    QAccessible::Id toggledRow = 0; ///< row 1 as the accessibility client knows it
    QTemporaryDir directory;
    std::unique_ptr<Window> window;
};

void LateActionsTest::initTestCase()
{
    setUpApplication();
    QVERIFY(directory.isValid());
    mailbox = longMailbox();
}

void LateActionsTest::init()
{
    window = std::make_unique<Window>();
    QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
}

void LateActionsTest::arrive(Arrival arrival, const QByteArray& command)
{
    switch (arrival) {
    case Arrival::menuCommand:
        window->trigger(command == "List1" ? "Execute1" : "List1");
        break;
    case Arrival::popupCommand:
        window->trigger("Invertchecks1");
        break;
    case Arrival::rowToggle:
        // As an accessibility client asks: by the id it learnt before, which a cleared list forgets.
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(toggledRow))
            row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    case Arrival::close:
        window->main.close();
        break;
    case Arrival::sessionEnd: {
        // What the session manager's end of the session comes to: the application quits.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        break;
    }
    }
}

void LateActionsTest::waitForTheCommandsEnd_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<QList<int>>("checkedAfter"); ///< rows ticked once the arrival has run
    QTest::addColumn<QStringList>("driverSteps"); ///< what the mailbox must be, as the driver makes it
    QTest::addColumn<bool>("closes");

    const QStringList executed{"list", "check=2", "execute"};
    const QStringList relistedAndExecuted{"list", "execute"};
    QTest::newRow("Execute!, then a menu command (List)")
        << QByteArray("Execute1") << Arrival::menuCommand << QList<int>() << executed << false;
    QTest::newRow("Execute!, then a popup command (Invert checks)")
        << QByteArray("Execute1") << Arrival::popupCommand << QList<int>({0, 1, 3}) << executed << false;
    QTest::newRow("Execute!, then a row's Toggle over accessibility")
        << QByteArray("Execute1") << Arrival::rowToggle << QList<int>({1, 2}) << executed << false;
    QTest::newRow("Execute!, then a close")
        << QByteArray("Execute1") << Arrival::close << QList<int>({2}) << executed << true;
    QTest::newRow("Execute!, then the session's end")
        << QByteArray("Execute1") << Arrival::sessionEnd << QList<int>({2}) << executed << true;
    QTest::newRow("List, then a menu command (Execute!)")
        << QByteArray("List1") << Arrival::menuCommand << QList<int>() << relistedAndExecuted << false;
    QTest::newRow("List, then a popup command (Invert checks)")
        << QByteArray("List1") << Arrival::popupCommand << QList<int>({0, 1, 2, 3}) << QStringList() << false;
    // The row toggled was the old list's, gone with List's clearing of the list.
    QTest::newRow("List, then a row's Toggle over accessibility")
        << QByteArray("List1") << Arrival::rowToggle << QList<int>() << QStringList() << false;
    QTest::newRow("List, then a close") << QByteArray("List1") << Arrival::close << QList<int>() << QStringList()
                                        << true;
    QTest::newRow("List, then the session's end")
        << QByteArray("List1") << Arrival::sessionEnd << QList<int>() << QStringList() << true;
}

void LateActionsTest::waitForTheCommandsEnd()
{
    QFETCH(QByteArray, command);
    QFETCH(Arrival, arrival);
    QFETCH(QList<int>, checkedAfter);
    QFETCH(QStringList, driverSteps);
    QFETCH(bool, closes);
    ModalRecorder user;
    const QString path = writeFile(directory, "Inbox", mailbox);
    window->plik_t->setText(path);
    window->trigger("List1");
    QCOMPARE(window->lista->count(), 4);
    window->lista->item(2)->setCheckState(Qt::Checked);
    toggledRow = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(window->lista)->child(1));

    bool running = false;
    bool arrivedDuringTheCommand = false;
    bool closedDuringTheCommand = false;
    const AtFirstPaint meanwhile(*window->ProgressBar1, [&] {
        arrivedDuringTheCommand = running;
        arrive(arrival, command);
        closedDuringTheCommand = !window->main.isVisible();
    });
    // Each command that the arrival starts lists or rewrites after this one's end.
    QList<QByteArray> mailboxAtEachClear;
    const QObject listening; // for this test's lifetime only
    connect(window->lista->model(), &QAbstractItemModel::modelAboutToBeReset, &listening,
            [&] { mailboxAtEachClear << readFile(path); });
    running = true;
    window->trigger(command.constData());
    running = false;

    QVERIFY(arrivedDuringTheCommand);
    QVERIFY(!closedDuringTheCommand);
    // What waited may come after the command's end.
    QTRY_COMPARE(window->main.isVisible(), !closes);
    QTRY_COMPARE(checkedRows(*window->lista), checkedAfter);
    QCOMPARE(window->lista->count(), 4);
    QVERIFY(user.boxes.empty());
    const QByteArray expected = driverSteps.isEmpty() ? mailbox : driverResult(directory, mailbox, driverSteps);
    QTRY_VERIFY(readFile(path) == expected);
    if (command == "Execute1" && arrival == Arrival::menuCommand)
        QVERIFY(mailboxAtEachClear == QList<QByteArray>({expected}));
}

QTEST_MAIN(LateActionsTest)
#include "LateActionsTest.moc"
