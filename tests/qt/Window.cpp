// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

Window::Window()
{
    // The controls are looked up by object name below, and each one that is missing is recorded
    // rather than failing at once. complete() and missing() then report them all together.
    client = main.centralWidget();
    plik_t = find<QLineEdit>("plik_t");
    lista = find<QListWidget>("lista");
    ProgressBar1 = find<QProgressBar>("ProgressBar1");
    ilosc = find<QLabel>("ilosc");
    procent = find<QLabel>("procent");
    z = find<QLabel>("z");
    MainMenu1 = find<QMenuBar>("MainMenu1");
    PopupMenu1 = find<QMenu>("PopupMenu1");
    main.show();
    // A window that is never exposed is recorded in the same list, so the test's init fails with
    // that reason.
    if (!QTest::qWaitForWindowExposed(&main))
        missing_ << QStringLiteral("an exposed window");
}

template <typename T> T* Window::find(const char* name)
{
    // findChild searches recursively, so controls inside the central widget and its children are
    // found from the main window.
    T* child = main.findChild<T*>(QLatin1String(name));
    if (!child)
        missing_ << QLatin1String(name);
    return child;
}

void Window::trigger(const char* actionName)
{
    QAction* action = main.findChild<QAction*>(QLatin1String(actionName));
    // On failure QVERIFY2 records the failure and returns from trigger only; the calling test
    // keeps running unless it checks the failure itself.
    QVERIFY2(action, qPrintable(QStringLiteral("no action named %1").arg(QLatin1String(actionName))));
    action->trigger();
}

QString writeFile(const QTemporaryDir& directory, const QString& name, const QByteArray& bytes)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    // A short write is as fatal as a failed open, so no test runs on a partial fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

QStringList itemTexts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

QList<int> checkedRows(const QListWidget& list)
{
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        // Only fully checked items count; partially checked rows are left out.
        if (list.item(row)->checkState() == Qt::Checked)
            rows << row;
    }
    return rows;
}

QList<int> selectedRows(const QListWidget& list)
{
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->isSelected())
            rows << row;
    }
    return rows;
}
