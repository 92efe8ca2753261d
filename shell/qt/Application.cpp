#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QTemporaryDir>

namespace {

/// Qt's file dialog keeps its history and last folder in the user's settings when it closes;
/// the program keeps nothing between runs, so those settings go to a folder of this run, which
/// goes when the program ends.
void keepSettingsForThisRunOnly()
{
    static const QTemporaryDir runFolder;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, runFolder.path());
}

} // namespace

void setUpApplication()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillmere"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmere.png")));
    keepSettingsForThisRunOnly();
}
