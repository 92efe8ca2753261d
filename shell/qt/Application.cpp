// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "CheckListAccessible.h"
#include "ScreenReaderEvents.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

namespace {

/// Qt's file dialog keeps its history and last folder in the user's settings when it closes; the
/// program keeps nothing between runs. Its settings are put under the program's own file, where
/// no folder can be made: they read as empty and are never written.
void keepNoSettings()
{
    const QString nowhere = QCoreApplication::applicationFilePath();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}

} // namespace

void setUpApplication()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("example.quillmere.quillmere"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmere.png")));
    keepNoSettings();
    installCheckListAccessibility();
    installScreenReaderEvents();
}
