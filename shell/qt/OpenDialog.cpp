// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenDialog.h"

#include "Modal.h"

#include <QDir>
#include <QFileDialog>

OpenDialog::OpenDialog(const QString& initialDirectory, QWidget* window)
    : QObject(window), window_(window), initialDirectory_(initialDirectory)
{
}

bool OpenDialog::execute()
{
    QFileDialog dialog(window_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(initialDirectory_);
    // The remembered name also sets the folder the dialog opens in, as the platform's does.
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    fileName_ = QDir::toNativeSeparators(chosen.first());
    return true;
}
