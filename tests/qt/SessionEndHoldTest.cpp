// SPDX-License-Identifier: GPL-3.0-or-later
// While List or Execute! runs, the real window holds back suspend and shutdown at logind and the
// session's end at the desktop portal, and lets go at the command's end, before its error box.
// The held cases run under session_end_services.py (python3-dbusmock's logind, a portal mock)
// with the slow disk preloaded, so that each command lasts about a second; the others run with
// no bus, with buses that have neither service, and with buses that never answer.

#include "Application.h"
#include "MailboxGenerator.h"
#include "Mailboxes.h"
#include "Modal.h"
#include "ModalRecorder.h"
#include "Window.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// What both services hold: logind's locks as "what / who / why / mode", the portal's
/// inhibitions as "window / flags / reason".
struct Holds {
    QStringList logind;
    QStringList portal;

    bool operator==(const Holds&) const = default;
};

const Holds kNothingHeld;
const Holds kCommandHolds{{QStringLiteral("shutdown:sleep / Quillmere / rewriting the mailbox / block")},
                          {QStringLiteral(" / 1 / rewriting the mailbox")}};

QString described(const Holds& holds)
{
    return QStringLiteral("logind {%1}, portal {%2}")
        .arg(holds.logind.join(QLatin1String("; ")), holds.portal.join(QLatin1String("; ")));
}

char* toString(const Holds& holds)
{
    return qstrdup(qPrintable(described(holds)));
}

/// The reply's one array of structures, each joined into a line; the error where there is none.
QStringList rowsOf(const QDBusMessage& call, QDBusConnection bus, const std::function<QString(const QDBusArgument&)>& row)
{
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {QStringLiteral("error: ") + reply.errorMessage()};
    const QDBusArgument array = reply.arguments().front().value<QDBusArgument>();
    QStringList rows;
    array.beginArray();
    while (!array.atEnd()) {
        array.beginStructure();
        rows << row(array);
        array.endStructure();
    }
    array.endArray();
    return rows;
}

Holds heldNow()
{
    const QDBusMessage logind = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    const QDBusMessage portal = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("example.quillmere.PortalMock"), QStringLiteral("Held"));
    return {rowsOf(logind, QDBusConnection::systemBus(),
                   [](const QDBusArgument& lock) {
                       QString what, who, why, mode;
                       uint user = 0, process = 0;
                       lock >> what >> who >> why >> mode >> user >> process;
                       return QStringList{what, who, why, mode}.join(QLatin1String(" / "));
                   }),
            rowsOf(portal, QDBusConnection::sessionBus(), [](const QDBusArgument& inhibition) {
                QString window, reason;
                uint flags = 0;
                inhibition >> window >> flags >> reason;
                return QStringList{window, QString::number(flags), reason}.join(QLatin1String(" / "));
            })};
}

/// Whether nothing is held within five seconds; the window lets go on a thread of its own.
bool nothingHeldSoon()
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (heldNow() != kNothingHeld) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/// Whether this process has the file open.
bool holdsOpen(const QString& canonicalPath)
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(name)).symLinkTarget() == canonicalPath)
            return true;
    }
    return false;
}

/// Asks both services what they hold, over and over on a thread of its own, whatever the
/// window's thread is doing, and notes whether the command had the mailbox open throughout each
/// question: the command reads it from its start almost to its end.
class HoldWatch {
public:
    struct Look {
        bool mailboxOpen;
        Holds holds;
    };

    explicit HoldWatch(const QString& mailbox)
        : mailbox_(QFileInfo(mailbox).canonicalFilePath()), thread_([this] { watch(); })
    {
    }
    ~HoldWatch()
    {
        stop_ = true;
        thread_.join();
    }

    std::vector<Look> looks()
    {
        const std::lock_guard lock(mutex_);
        return looks_;
    }

private:
    void watch()
    {
        while (!stop_) {
            const bool openBefore = holdsOpen(mailbox_);
            Holds holds = heldNow();
            const bool open = openBefore && holdsOpen(mailbox_);
            {
                const std::lock_guard lock(mutex_);
                looks_.push_back({open, std::move(holds)});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const QString mailbox_;
    std::mutex mutex_;
    std::vector<Look> looks_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

/// Checks what the looks during a command saw: enough of them while it read the mailbox to
/// tell, both of the command's holds (taken one after the other) in one of them, and from then
/// on in each look made while it still read.
void verifyHeldWhileReading(const std::vector<HoldWatch::Look>& looks)
{
    const auto reading = std::count_if(looks.begin(), looks.end(), [](const HoldWatch::Look& seen) { return seen.mailboxOpen; });
    QVERIFY2(reading >= 5, qPrintable(QStringLiteral("only %1 looks while the command read: is the slow disk preloaded?")
                                          .arg(reading)));
    auto look = std::find_if(looks.begin(), looks.end(),
                             [](const HoldWatch::Look& seen) { return seen.mailboxOpen && seen.holds == kCommandHolds; });
    QVERIFY2(look != looks.end(),
             qPrintable("the command's holds were never seen; at its end: " + described(looks.back().holds)));
    for (; look != looks.end(); ++look) {
        if (look->mailboxOpen)
            QCOMPARE(look->holds, kCommandHolds);
    }
}

/// A Thunderbird-like mailbox of 16 MiB, in the folder; its path.
QString writeLargeMailbox(const QTemporaryDir& directory)
{
    const QString path = directory.filePath(QStringLiteral("Inbox"));
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        qFatal("cannot write the fixture %s", qPrintable(path));
    generateMailbox(out, GeneratorOptions{.bytes = 16 << 20, .messages = 16});
    std::fclose(out);
    return path;
}

} // namespace

class SessionEndHoldTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpApplication();
        QVERIFY(directory.isValid());
        // The slow disk (tests/slowdisk), where it is preloaded, slows reads in this folder.
        qputenv("QUILLMERE_SLOW_DISK", QFile::encodeName(QDir(directory.path()).canonicalPath()));
    }
    void init()
    {
        window = std::make_unique<Window>();
        QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
    }
    void cleanup() { window.reset(); }

    void holdsWhileACommandRuns_data();
    void holdsWhileACommandRuns();
    void releasesBeforeTheErrorBox();
    void commandsRunAsBefore();
    void windowGoesOnWhileTheBusesHang();

private:
    std::unique_ptr<Window> window;
    QTemporaryDir directory;
};

void SessionEndHoldTest::holdsWhileACommandRuns_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("List") << QByteArray("List1");
    QTest::newRow("Execute!") << QByteArray("Execute1");
}

void SessionEndHoldTest::holdsWhileACommandRuns()
{
    QFETCH(QByteArray, command);
    const QString mailbox = writeLargeMailbox(directory);
    ModalRecorder user;
    window->plik_t->setText(mailbox);
    if (command == "Execute1")
        window->trigger("List1");
    QVERIFY(nothingHeldSoon());

    HoldWatch watch(mailbox);
    window->trigger(command.constData());
    QVERIFY(user.boxes.empty());
    verifyHeldWhileReading(watch.looks());
    QVERIFY2(nothingHeldSoon(), qPrintable("still held after the command: " + described(heldNow())));
}

void SessionEndHoldTest::releasesBeforeTheErrorBox()
{
    const QString mailbox = writeLargeMailbox(directory);
    const QByteArray original = readFile(mailbox);
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    const int last = window->lista->count() - 1;
    QVERIFY(last > 0);
    // Without the last message's item Execute! fails as it reaches that message, near the end.
    delete window->lista->takeItem(last);

    QString text;
    bool releasedForTheBox = false;
    setModalStandIn([&](QDialog& dialog) {
        text = qobject_cast<QMessageBox*>(&dialog) ? qobject_cast<QMessageBox*>(&dialog)->text() : QString();
        releasedForTheBox = nothingHeldSoon();
        return int(QMessageBox::Ok);
    });
    HoldWatch watch(mailbox);
    window->trigger("Execute1");
    setModalStandIn({});
    QCOMPARE(text, QStringLiteral("List index out of bounds (%1)").arg(last));
    verifyHeldWhileReading(watch.looks());
    QVERIFY2(releasedForTheBox, "still held while the error box was up");
    QVERIFY(readFile(mailbox) == original);
}

/// Without the services, or without any bus, both commands do what they always did.
void SessionEndHoldTest::commandsRunAsBefore()
{
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    ModalRecorder user;
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    QCOMPARE(itemTexts(*window->lista), QStringList(std::begin(kThreeItems), std::end(kThreeItems)));
    window->lista->item(0)->setCheckState(Qt::Checked);
    window->lista->item(1)->setCheckState(Qt::Checked);
    window->trigger("Execute1");
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutAttachments);
    QVERIFY(user.boxes.empty());
}

/// A bus whose socket takes the connection but never answers keeps libdbus waiting until it goes
/// away; the commands do not wait for it.
void SessionEndHoldTest::windowGoesOnWhileTheBusesHang()
{
    const QByteArray socketPath = QFile::encodeName(directory.filePath(QStringLiteral("silent-bus")));
    const int silentBus = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(socketPath.size()) < sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    QVERIFY(::bind(silentBus, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(silentBus, 8) == 0);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socketPath);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socketPath);

    const Clock::time_point start = Clock::now();
    commandsRunAsBefore();
    const auto took = Clock::now() - start;
    // Closed, the socket ends the wait, for which the window's end would wait.
    ::close(silentBus);
    QVERIFY2(took < std::chrono::seconds(10),
             qPrintable(QStringLiteral("List and Execute! took %1 ms")
                            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));
}

QTEST_MAIN(SessionEndHoldTest)
#include "SessionEndHoldTest.moc"
