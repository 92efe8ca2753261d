// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// The open-file dialog: modal over the window, no file-type filter, no default extension, no
/// title of its own, any file name accepted. Like the platform's dialog it keeps the file name of
/// its last confirmed choice and shows it again when it opens.
class OpenDialog : public QObject {
    Q_OBJECT

public:
    OpenDialog(const QString& initialDirectory, QWidget* window);

    /// Shows the dialog; true when the user confirmed a file name, which fileName() then holds.
    bool execute();

    QString fileName() const { return fileName_; } ///< empty before the first confirmed choice

private:
    QWidget* window_;
    QString initialDirectory_;
    QString fileName_;
};
