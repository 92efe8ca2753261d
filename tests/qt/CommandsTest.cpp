// SPDX-License-Identifier: GPL-3.0-or-later
// List and Execute! from the menu bar on the real window: what they show, what they write,
// how they paint while they run, and how their errors reach the error box.

#include "Application.h"
#include "Mailboxes.h"
#include "ModalRecorder.h"
#include "Window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

/// Records what each watched widget showed at each of its paint events: the bar its position,
/// a label its text.
class PaintRecorder : public QObject {
public:
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    QStringList shown(QObject* widget) const { return record.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto* bar = qobject_cast<QProgressBar*>(watched))
                record[watched] << QString::number(bar->value());
            else if (auto* label = qobject_cast<QLabel*>(watched))
                record[watched] << label->text();
        }
        return false;
    }

private:
    QHash<QObject*, QStringList> record;
};

/// The list without its repeats of the entry before.
QStringList withoutRepeats(const QStringList& list)
{
    QStringList kept;
    for (const QString& entry : list) {
        if (kept.isEmpty() || kept.back() != entry)
            kept << entry;
    }
    return kept;
}

/// A message with `lines` lines in all.
QByteArray messageOfLines(int lines)
{
    QByteArray mailbox = "Date: Mon, 1 Jan 2007 10:00:00 +0100\n";
    for (int line = 1; line < lines; ++line)
        mailbox += "body line\n";
    return mailbox;
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(); }
    void init()
    {
        window = std::make_unique<Window>();
        QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
        QVERIFY(directory.isValid());
    }
    void cleanup() { window.reset(); }

    void listShowsOneItemPerMessageAndTheirCount();
    void listShowsTheBytesAsLocal8BitText();
    void listShowsEncodedSubjectsDecodedAndExecuteIgnoresThem();
    void listOfAnEmptyFileShowsNoItemAndZero();
    void executeDropsTheAttachmentsOfCheckedMessages();
    void executeWithNothingCheckedOnlyMakesLineBreaksCrLf();
    void executeShowsTheLineCountAndProgress();
    void pathsAreTakenAsTheFileSystemSpellsThem();
    void commandsPaintOnlyThroughTheirRepaints_data();
    void commandsPaintOnlyThroughTheirRepaints();
    void errorsReachTheErrorBox_data();
    void errorsReachTheErrorBox();
    void windowGoesOnAfterAnError();
    void errorBoxIsModalOverTheWindow();
    void menuCommandThatArrivesDuringACommandRunsAfterIt();

private:
    std::unique_ptr<Window> window;
    QTemporaryDir directory;
};

void CommandsTest::listShowsOneItemPerMessageAndTheirCount()
{
    window->plik_t->setText(writeFile(directory, "Inbox", kThreeMessages));
    window->trigger("List1");
    QCOMPARE(itemTexts(*window->lista), QStringList(std::begin(kThreeItems), std::end(kThreeItems)));
    QCOMPARE(checkedRows(*window->lista), QList<int>());
    QCOMPARE(window->ilosc->text(), QStringLiteral("3"));
    QCOMPARE(window->procent->text(), QStringLiteral("100%"));
    QCOMPARE(window->ProgressBar1->value(), 100);
    for (QLabel* label : {window->ilosc, window->procent})
        QCOMPARE(label->size(), label->sizeHint());

    // A second List starts from an empty list.
    window->plik_t->setText(writeFile(directory, "Short", "Date: only\n"));
    window->trigger("List1");
    QCOMPARE(itemTexts(*window->lista), QStringList({"Date: only  "}));
    QCOMPARE(window->ilosc->text(), QStringLiteral("1"));
}

void CommandsTest::listShowsTheBytesAsLocal8BitText()
{
    const QByteArray subject = "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85";
    window->plik_t->setText(writeFile(directory, "Inbox", "Date: x\nSubject: " + subject + "\n"));
    window->trigger("List1");
    QCOMPARE(itemTexts(*window->lista), QStringList({"Date: x " + QString::fromLocal8Bit(subject) + " "}));
}

void CommandsTest::listShowsEncodedSubjectsDecodedAndExecuteIgnoresThem()
{
    const QByteArray mailbox = "Date: x\n"
                               "Subject: =?UTF-8?B?WmHFvMOzxYLEhw==?= =?iso-8859-2?Q?_g=EA=B6l=B1?=\n"
                               "Content-Type: multipart/mixed; boundary=\"=?B\"\n"
                               "\n"
                               "--=?B\n"
                               "Content-Type: image/png; name=\"=?UTF-8?Q?=C5=BC.png?=\"\n"
                               "\n"
                               "CCCC\n"
                               "--=?B--\n";
    const QString path = writeFile(directory, "Inbox", mailbox);
    window->plik_t->setText(path);
    window->trigger("List1");
    QCOMPARE(itemTexts(*window->lista), QStringList({"Date: x Zażółć gęślą =?B"}));
    window->lista->item(0)->setCheckState(Qt::Checked);
    window->trigger("Execute1");
    QByteArray expected = mailbox;
    expected.replace("CCCC\n", "").replace("\n", "\r\n");
    QCOMPARE(readFile(path), expected);
}

void CommandsTest::listOfAnEmptyFileShowsNoItemAndZero()
{
    window->plik_t->setText(writeFile(directory, "Full", kThreeMessages));
    window->trigger("List1");
    window->plik_t->setText(writeFile(directory, "Empty", ""));
    window->trigger("List1");
    QCOMPARE(window->lista->count(), 0);
    QCOMPARE(window->ilosc->text(), QStringLiteral("0"));
    // An empty file has no line to show progress for: the bar and procent keep the last run's.
    QCOMPARE(window->procent->text(), QStringLiteral("100%"));
    QCOMPARE(window->ProgressBar1->value(), 100);
}

void CommandsTest::executeDropsTheAttachmentsOfCheckedMessages()
{
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    window->lista->item(1)->setCheckState(Qt::Checked);
    window->trigger("Execute1");
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutSecondAttachment);
    // The pass changes neither the list nor its check marks, so it can run again.
    QCOMPARE(checkedRows(*window->lista), QList<int>({1}));
    window->trigger("Execute1");
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutSecondAttachment);
}

void CommandsTest::executeWithNothingCheckedOnlyMakesLineBreaksCrLf()
{
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    window->trigger("Execute1");
    QCOMPARE(readFile(mailbox), QByteArray(kThreeMessages).replace("\n", "\r\n"));
}

void CommandsTest::executeShowsTheLineCountAndProgress()
{
    window->plik_t->setText(writeFile(directory, "Inbox", kThreeMessages));
    window->trigger("List1");
    window->trigger("Execute1");
    const QString lines = QString::number(kThreeMessages.count('\n'));
    QCOMPARE(window->z->text(), lines);
    QCOMPARE(window->procent->text(), lines + " (100%)");
    QCOMPARE(window->ProgressBar1->value(), 100);
    for (QLabel* label : {window->z, window->procent})
        QCOMPARE(label->size(), label->sizeHint());
}

void CommandsTest::pathsAreTakenAsTheFileSystemSpellsThem()
{
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("Pocztą <odebrana>")));
    const QString mailbox = writeFile(directory, QStringLiteral("Pocztą <odebrana>/Skrzynka ż"), kThreeMessages);
    window->plik_t->setText(QDir::toNativeSeparators(mailbox));
    window->trigger("List1");
    QCOMPARE(window->lista->count(), 3);
    window->lista->item(0)->setCheckState(Qt::Checked);
    window->lista->item(1)->setCheckState(Qt::Checked);
    window->trigger("Execute1");
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutAttachments);
}

void CommandsTest::commandsPaintOnlyThroughTheirRepaints_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("lines");
    QTest::newRow("List, 1001 lines") << QByteArray("List1") << 1001;
    QTest::newRow("List, 1050 lines") << QByteArray("List1") << 1050;
    QTest::newRow("List, 7 lines") << QByteArray("List1") << 7;
    QTest::newRow("Execute!, 1001 lines") << QByteArray("Execute1") << 1001;
    QTest::newRow("Execute!, 1050 lines") << QByteArray("Execute1") << 1050;
    QTest::newRow("Execute!, 50 lines") << QByteArray("Execute1") << 50;
}

void CommandsTest::commandsPaintOnlyThroughTheirRepaints()
{
    QFETCH(QByteArray, command);
    QFETCH(int, lines);
    const bool execute = command == "Execute1";
    window->plik_t->setText(writeFile(directory, "Inbox", messageOfLines(lines)));
    window->trigger("List1");
    // What the first List left to be painted is painted by the event loop, before the recording.
    QCoreApplication::processEvents();

    // The controls are painted at line K + 1 and every K lines after it, K = (C - 1) div 100,
    // showing that line's progress; with up to 101 lines, K is 0 and every line is painted.
    const int every = std::max((lines - 1) / 100, 1);
    QStringList positions, progressTexts;
    for (int line = (lines - 1) / 100 + 1; line <= lines; line += every) {
        const QString position = QString::number(line * 100 / lines);
        positions << position;
        progressTexts << (execute ? QString::number(line) + " (" + position + "%)" : position + "%");
    }

    PaintRecorder recorder;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{window->ProgressBar1, window->procent, window->z, window->ilosc})
        recorder.watch(widget);
    window->trigger(command.constData());

    // The bar is painted by its repaints alone, once at each of those lines.
    QCOMPARE(recorder.shown(window->ProgressBar1), positions);
    // A repaint also paints what else waits to be painted in the window, so a label whose text
    // has just changed may be painted twice at one line, but never with another text.
    const QStringList procent = recorder.shown(window->procent);
    QCOMPARE(withoutRepeats(procent), withoutRepeats(progressTexts));
    QVERIFY(procent.size() >= positions.size() && procent.size() <= 2 * positions.size());
    const QStringList z = recorder.shown(window->z);
    QCOMPARE(withoutRepeats(z), execute ? QStringList({QString::number(lines)}) : QStringList());
    QVERIFY(z.size() <= 2 * positions.size());
    QCOMPARE(recorder.shown(window->ilosc), QStringList());
}

void CommandsTest::errorsReachTheErrorBox_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("text");
    const QString missing = QDir::cleanPath(directory.filePath("Missing"));
    QTest::newRow("List of a missing file")
        << "Missing" << QByteArray("List1") << "Cannot open file \"" + missing + "\". No such file or directory.";
    QTest::newRow("Execute! of a missing file")
        << "Missing" << QByteArray("Execute1") << "Cannot open file \"" + missing + "\". No such file or directory.";
    QTest::newRow("List of an empty path")
        << QString() << QByteArray("List1") << "Cannot open file \"\". No such file or directory.";
    QTest::newRow("List of a folder") << "." << QByteArray("List1")
                                      << "Cannot open file \"" + QDir::cleanPath(directory.path()) +
                                             "/\". Is a directory.";
}

void CommandsTest::errorsReachTheErrorBox()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, command);
    QFETCH(QString, text);
    ModalRecorder user;
    window->plik_t->setText(fileName.isEmpty() ? QString() : directory.filePath(fileName));
    window->trigger(command.constData());
    QCOMPARE(user.boxes.size(), std::size_t(1));
    const ModalRecorder::ErrorBox& box = user.boxes.front();
    QCOMPARE(box.text, text);
    QCOMPARE(box.caption, QStringLiteral("Quillmere"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.parent, &window->main);
}

void CommandsTest::windowGoesOnAfterAnError()
{
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    ModalRecorder user;
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    window->lista->item(0)->setCheckState(Qt::Checked);

    // A failed List has emptied the list but kept the table, so Execute! stops at the first
    // message's date line, asking for an item that is not there, and writes nothing.
    window->plik_t->setText(directory.filePath("Missing"));
    window->trigger("List1");
    QCOMPARE(window->lista->count(), 0);
    QCOMPARE(window->ilosc->text(), QStringLiteral("3"));
    window->plik_t->setText(mailbox);
    window->trigger("Execute1");
    QCOMPARE(user.boxes.size(), std::size_t(2));
    QCOMPARE(user.boxes.back().text, QStringLiteral("List index out of bounds (0)"));
    QCOMPARE(readFile(mailbox), kThreeMessages);
    QVERIFY(window->main.isVisible());

    window->trigger("List1");
    QCOMPARE(window->lista->count(), 3);
    window->lista->item(0)->setCheckState(Qt::Checked);
    window->lista->item(1)->setCheckState(Qt::Checked);
    window->trigger("Execute1");
    QCOMPARE(user.boxes.size(), std::size_t(2));
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutAttachments);
}

void CommandsTest::errorBoxIsModalOverTheWindow()
{
    // The real box, shown and answered by a click on its OK button.
    QString text;
    bool wasModal = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        text = box->text();
        wasModal = box->isModal() && box->isVisible() && box->parentWidget() == &window->main;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    answer.start(0);
    window->plik_t->setText(directory.filePath("Missing"));
    window->trigger("List1");
    QVERIFY(!answer.isActive());
    QVERIFY(wasModal);
    QVERIFY(text.startsWith(QStringLiteral("Cannot open file \"")));
    QVERIFY(!QApplication::activeModalWidget());
}

/// What the window's thread takes in while Execute! runs (an accessibility client's action on a
/// menu item comes as such an event) waits for its end, as the menu bar's clicks do.
void CommandsTest::menuCommandThatArrivesDuringACommandRunsAfterIt()
{
    ModalRecorder user;
    const QString mailbox = writeFile(directory, "Inbox", kThreeMessages);
    window->plik_t->setText(mailbox);
    window->trigger("List1");
    window->lista->item(1)->setCheckState(Qt::Checked);
    bool executing = false;
    bool eventsTakenDuringExecute = false;
    QByteArray listedAfter;
    const QObject listening; // for this test's lifetime only
    connect(window->lista->model(), &QAbstractItemModel::modelAboutToBeReset, &listening,
            [&] { listedAfter = readFile(mailbox); });
    auto* list = window->main.findChild<QAction*>(QStringLiteral("List1"));
    QMetaObject::invokeMethod(list, &QAction::trigger, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&window->main, [&] { eventsTakenDuringExecute = executing; }, Qt::QueuedConnection);
    executing = true;
    window->trigger("Execute1");
    executing = false;
    QVERIFY(eventsTakenDuringExecute);
    // No List ran inside Execute!: the ticks held to its end, and the List came after the rewrite.
    QCOMPARE(readFile(mailbox), kThreeMessagesWithoutSecondAttachment);
    QCOMPARE(listedAfter, kThreeMessagesWithoutSecondAttachment);
    // It ran: the rewritten mailbox listed, nothing ticked, no error.
    QCOMPARE(checkedRows(*window->lista), QList<int>());
    QCOMPARE(window->lista->count(), 3);
    QVERIFY(user.boxes.empty());
}

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
