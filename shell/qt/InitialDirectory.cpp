#include "InitialDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <vector>

#ifdef _WIN32
#include <shlobj.h>
#endif

namespace {

struct IniSection {
    QString name;
    QHash<QString, QString> values;
};

/// The sections of an ini file in file order; nothing when it cannot be read.
std::vector<IniSection> readIni(const QString& path)
{
    std::vector<IniSection> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.push_back(IniSection{line.mid(1, line.size() - 2), {}});
        } else if (const qsizetype equals = line.indexOf(u'='); equals > 0 && !sections.empty()) {
            sections.back().values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return sections;
}

/// The path of the default profile as profiles.ini spells it. Thunderbird since version 68 names
/// each installation's profile in an [Install...] section; older ones mark it with Default=1;
/// with neither, the first profile listed is the one Thunderbird starts with.
QString defaultProfilePath(const std::vector<IniSection>& sections)
{
    for (const IniSection& section : sections) {
        if (section.name.startsWith(QLatin1String("Install")) && !section.values.value("Default").isEmpty())
            return section.values.value("Default");
    }
    const IniSection* first = nullptr;
    for (const IniSection& section : sections) {
        if (!section.name.startsWith(QLatin1String("Profile")) || section.values.value("Path").isEmpty())
            continue;
        if (section.values.value("Default") == QLatin1String("1"))
            return section.values.value("Path");
        if (!first)
            first = &section;
    }
    return first ? first->values.value("Path") : QString();
}

QString thunderbirdFolder()
{
#ifdef _WIN32
    PWSTR roaming = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(roaming)) + QLatin1String("/Thunderbird");
    CoTaskMemFree(roaming);
    return folder;
#else
    return QDir::homePath() + QLatin1String("/.thunderbird");
#endif
}

} // namespace

QString localFoldersIn(const QString& thunderbirdFolder)
{
    const QString profile = defaultProfilePath(readIni(thunderbirdFolder + QLatin1String("/profiles.ini")));
    if (profile.isEmpty())
        return {};
    // A relative path is relative to the folder of profiles.ini; filePath keeps an absolute one.
    const QString folder =
        QDir(thunderbirdFolder).filePath(QDir::fromNativeSeparators(profile) + QLatin1String("/Mail/Local Folders"));
    return QFileInfo(folder).isDir() ? QDir::toNativeSeparators(QDir::cleanPath(folder)) : QString();
}

QString initialDirectory()
{
#ifdef _WIN32
    const QString original = QStringLiteral(
        "C:\\Documents and Settings\\Kwerdal\\Dane "
        "aplikacji\\Thunderbird\\Profiles\\default\\l15opxye.slt\\Mail\\Local Folders");
    if (QFileInfo(original).isDir())
        return original;
#endif
    if (const QString folder = thunderbirdFolder(); !folder.isEmpty()) {
        if (const QString localFolders = localFoldersIn(folder); !localFolders.isEmpty())
            return localFolders;
    }
    return QDir::toNativeSeparators(QDir::homePath());
}
