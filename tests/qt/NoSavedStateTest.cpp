// SPDX-License-Identifier: GPL-3.0-or-later
// A run of the window leaves nothing in the user's folders: the open dialog keeps no history or
// last folder between runs.

#include "Application.h"
#include "ModalRecorder.h"
#include "Window.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// The files and folders under the folder, by their relative paths, without the font cache that
/// fontconfig keeps for itself.
QStringList entriesUnder(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = QDir(folder).relativeFilePath(it.next());
        if (entry != QLatin1String(".cache") && !entry.startsWith(QLatin1String(".cache/fontconfig")))
            entries << entry;
    }
    entries.sort();
    return entries;
}

} // namespace

class NoSavedStateTest : public QObject {
    Q_OBJECT

public:
    explicit NoSavedStateTest(QString home) : home_(std::move(home)) {}

private slots:
    void aRunThatOpensConfirmsCancelsAndQuitsLeavesNothing();

private:
    QString home_;
};

void NoSavedStateTest::aRunThatOpensConfirmsCancelsAndQuitsLeavesNothing()
{
    QCOMPARE(entriesUnder(home_).join(QLatin1String(", ")), QString());
    QTemporaryDir mailboxes;
    const QString mailbox = writeFile(mailboxes, "Inbox", "Date: x\n");
    int dialogs = 0;
    {
        // The first dialog is confirmed with the mailbox, the second one cancelled.
        ModalRecorder user([&](QFileDialog& dialog) {
            if (dialogs++ == 0) {
                dialog.selectFile(mailbox);
                static_cast<QDialog&>(dialog).accept();
            } else {
                dialog.reject();
            }
            return dialog.result();
        });
        Window window;
        QVERIFY2(window.complete(), qPrintable("missing: " + window.missing()));
        window.trigger("Open1");
        QCOMPARE(window.plik_t->text(), QDir::toNativeSeparators(mailbox));
        window.trigger("List1");
        window.trigger("Open1");
        QVERIFY(window.main.close());
    }
    QCOMPARE(dialogs, 2);
    QCOMPARE(entriesUnder(home_).join(QLatin1String(", ")), QString());
}

// The home folder and the configuration folders are fresh ones, set before the application
// object reads them.
int main(int argc, char* argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary home folder");
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const auto& [variable, folder] :
         {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
          std::pair{"XDG_STATE_HOME", "/.local/state"}, std::pair{"XDG_CACHE_HOME", "/.cache"}})
        qputenv(variable, QFile::encodeName(home.path() + QLatin1String(folder)));
    QApplication application(argc, argv);
    setUpApplication();
    NoSavedStateTest test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "NoSavedStateTest.moc"
