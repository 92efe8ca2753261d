// SPDX-License-Identifier: GPL-3.0-or-later
// The open command: the dialog it shows, how its outcome reaches the path edit, and the folder
// it starts in.

#include "ModalRecorder.h"
#include "Window.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

/// Answers an open dialog as a user would: types the name and confirms, or cancels.
ModalRecorder::FileDialogAnswer choose(std::optional<QString> fileName)
{
    // The name is captured by value, so the answer outlives the call to choose; an empty optional
    // stands for the user's cancel.
    return [fileName](QFileDialog& dialog) {
        if (!fileName) {
            dialog.reject();
        } else {
            dialog.selectFile(*fileName);
            // Through QDialog: the file dialog's own accept(), which checks the name, is protected.
            static_cast<QDialog&>(dialog).accept();
        }
        // The result is read back from the dialog, so the answer reports whatever accept or reject
        // left there.
        return dialog.result();
    };
}

/// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    // The old value is read before the new one is set, so the destructor can put it back.
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment() { qputenv(name_, old_); }

private:
    // Kept as a pointer, so the name must outlive the object; every use here passes a string
    // literal.
    const char* name_;
    QByteArray old_;
};

} // namespace

class OpenCommandTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(home.isValid());
        // HOME is set before the window is built, so a window made now or later in the test finds
        // the temporary home as the user's home.
        homeVariable = std::make_unique<ScopedEnvironment>("HOME", QFile::encodeName(home.path()));
        window = std::make_unique<Window>();
        QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
        // The mailbox lies in the temporary home, so a later run of the dialog can be pointed at a
        // file that exists there.
        mailbox = writeFile(home, "Inbox", "Date: x\n");
    }
    void cleanup()
    {
        // The window goes first, then HOME is restored: the reverse of the order in init.
        window.reset();
        homeVariable.reset();
    }

    void showsAPlainOpenDialogInTheInitialFolder();
    void confirmedChoiceFillsThePathEdit();
    void cancelBeforeAnyChoiceLeavesThePathEdit();
    void cancelAfterAChoicePutsThatChoiceBack();
    void dialogOpensOnTheEarlierChoice();
    void aNameThatDoesNotExistYetIsAccepted();
    void realDialogIsModalAndFillsThePathEdit();
    void dialogStartsInTheUsersLocalFolders();

private:
    QTemporaryDir home;
    std::unique_ptr<ScopedEnvironment> homeVariable;
    std::unique_ptr<Window> window;
    QString mailbox;
};

void OpenCommandTest::showsAPlainOpenDialogInTheInitialFolder()
{
    // A dialog built with defaults gives the title and filters that the command's dialog must
    // match.
    QFileDialog plain;
    // These start at values the expected ones differ from, so a dialog that never reached the
    // answer fails the comparisons instead of passing by chance.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    QFileDialog::FileMode fileMode = QFileDialog::Directory;
    QString title, suffix, folder;
    QStringList filters;
    QWidget* parent = nullptr;
    ModalRecorder user([&](QFileDialog& dialog) {
        acceptMode = dialog.acceptMode();
        fileMode = dialog.fileMode();
        title = dialog.windowTitle();
        suffix = dialog.defaultSuffix();
        filters = dialog.nameFilters();
        folder = dialog.directory().path();
        parent = dialog.parentWidget();
        // The answer only looks and rejects, so the command's handling of a choice plays no part
        // here.
        return int(QDialog::Rejected);
    });
    window->trigger("Open1");
    QCOMPARE(user.fileDialogs, 1);
    QCOMPARE(acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(fileMode, QFileDialog::AnyFile);
    QCOMPARE(title, plain.windowTitle());
    QCOMPARE(suffix, QString());
    QCOMPARE(filters, plain.nameFilters());
    // Both sides go through QDir::path, so they are written in the same form.
    QCOMPARE(folder, QDir(home.path()).path());
    QCOMPARE(parent, &window->main);
}

void OpenCommandTest::confirmedChoiceFillsThePathEdit()
{
    ModalRecorder user(choose(mailbox));
    window->plik_t->setText(QStringLiteral("typed"));
    window->trigger("Open1");
    // The edit shows the chosen path in the platform's separators, and what was typed before is
    // replaced.
    QCOMPARE(window->plik_t->text(), QDir::toNativeSeparators(mailbox));
}

void OpenCommandTest::cancelBeforeAnyChoiceLeavesThePathEdit()
{
    ModalRecorder user(choose(std::nullopt));
    window->plik_t->setText(QStringLiteral("typed"));
    window->trigger("Open1");
    QCOMPARE(user.fileDialogs, 1);
    QCOMPARE(window->plik_t->text(), QStringLiteral("typed"));
}

void OpenCommandTest::cancelAfterAChoicePutsThatChoiceBack()
{
    {
        ModalRecorder user(choose(mailbox));
        window->trigger("Open1");
    }
    window->plik_t->setText(QStringLiteral("another path"));
    ModalRecorder user(choose(std::nullopt));
    window->trigger("Open1");
    QCOMPARE(user.fileDialogs, 1);
    // The cancel brings back the earlier confirmed choice, not the text typed since.
    QCOMPARE(window->plik_t->text(), QDir::toNativeSeparators(mailbox));
}

void OpenCommandTest::dialogOpensOnTheEarlierChoice()
{
    const QString other = writeFile(home, "Other", "");
    {
        ModalRecorder user(choose(other));
        window->trigger("Open1");
    }
    QStringList shown;
    ModalRecorder user([&](QFileDialog& dialog) {
        // The files preselected when the dialog opens must be the one confirmed in the first run.
        shown = dialog.selectedFiles();
        return int(QDialog::Rejected);
    });
    window->trigger("Open1");
    QCOMPARE(shown, QStringList({other}));
}

void OpenCommandTest::aNameThatDoesNotExistYetIsAccepted()
{
    // Nothing is ever written under this name, so the dialog is confirmed with a file that does
    // not exist.
    const QString newName = home.filePath("Not there yet");
    ModalRecorder user(choose(newName));
    window->trigger("Open1");
    QCOMPARE(window->plik_t->text(), QDir::toNativeSeparators(newName));
}

void OpenCommandTest::realDialogIsModalAndFillsThePathEdit()
{
    bool wasModal = false;
    // No recorder is made here, so the real dialog runs; the zero timer fires from the dialog's
    // own event loop, polls until a file dialog is the active modal widget, then stops so it
    // answers only once.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        // Read before accept, which ends the dialog.
        wasModal = dialog->isModal() && dialog->isVisible();
        dialog->selectFile(mailbox);
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(0);
    window->trigger("Open1");
    // A timer still active means no file dialog was found while the command ran.
    QVERIFY(!answer.isActive());
    QVERIFY(wasModal);
    QCOMPARE(window->plik_t->text(), QDir::toNativeSeparators(mailbox));
}

void OpenCommandTest::dialogStartsInTheUsersLocalFolders()
{
    // An absolute profile path, as profiles.ini holds for a profile made outside its folder.
    QTemporaryDir elsewhere;
    // Local Folders is made under the profile's Mail folder, outside the home folder.
    QVERIFY(QDir(elsewhere.path()).mkpath("Mail/Local Folders"));
    QVERIFY(QDir(home.path()).mkdir(".thunderbird"));
    writeFile(home, ".thunderbird/profiles.ini",
              "[Profile0]\nName=default\nIsRelative=0\nPath=" + QFile::encodeName(elsewhere.path()) + "\n");
    const QString localFolders = QDir::toNativeSeparators(elsewhere.filePath("Mail/Local Folders"));
    // A new window, built after profiles.ini is written, since the one from init was built before
    // the file existed.
    Window later;
    QVERIFY(later.complete());
    QString folder;
    ModalRecorder user([&](QFileDialog& dialog) {
        folder = dialog.directory().path();
        return int(QDialog::Rejected);
    });
    later.trigger("Open1");
    // Both paths go through native separators, so the comparison does not depend on how each is
    // written.
    QCOMPARE(QDir::toNativeSeparators(folder), localFolders);
}

QTEST_MAIN(OpenCommandTest)
#include "OpenCommandTest.moc"
