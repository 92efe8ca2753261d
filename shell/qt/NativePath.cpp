// SPDX-License-Identifier: GPL-3.0-or-later
#include "NativePath.h"

#include <QFile>

std::filesystem::path nativePath(const QString& text)
{
    // QFile::encodeName gives the text's bytes in the file names' encoding, and qtPath's
    // decodeName turns such bytes back.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString qtPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}
