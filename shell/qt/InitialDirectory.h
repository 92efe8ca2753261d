#pragma once

#include <QString>

/// Where the open dialog starts: the Local Folders of the one Windows installation the program
/// was made on, where that folder exists; else the Local Folders of the user's default
/// Thunderbird profile, where one can be found; else the home directory.
QString initialDirectory();

/// The "Mail/Local Folders" folder of the default profile that the profiles.ini in a Thunderbird
/// data folder names; empty when there is no such file, profile or folder.
QString localFoldersIn(const QString& thunderbirdFolder);
