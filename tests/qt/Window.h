// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Unit1.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTemporaryDir;

/// The real window, shown on the test platform, with its controls found by their names.
/// complete() tells whether every control was found; missing() names the others.
class Window {
public:
    Window();

    bool complete() const { return missing_.isEmpty(); }
    QString missing() const { return missing_.join(QLatin1String(", ")); }

    /// Runs the command of the action with that name, as a click on it would; a missing action
    /// fails the test.
    void trigger(const char* actionName);

    Tmain main;
    QWidget* client = nullptr; ///< the client area below the menu bar
    QLineEdit* plik_t = nullptr;
    QListWidget* lista = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* ilosc = nullptr;
    QLabel* procent = nullptr;
    QLabel* z = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

private:
    template <typename T> T* find(const char* name);

    QStringList missing_;
};

/// Writes the bytes to a file of that name in the directory and returns its path.
QString writeFile(const QTemporaryDir& directory, const QString& name, const QByteArray& bytes);
QByteArray readFile(const QString& path);

/// The item texts of the list, in order.
QStringList itemTexts(const QListWidget& list);
/// The rows of the list whose items are checked, or selected.
QList<int> checkedRows(const QListWidget& list);
QList<int> selectedRows(const QListWidget& list);
