// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include "Modal.h"

#include <QGuiApplication>
#include <QMessageBox>

void showErrorBox(QWidget* window, std::string_view text)
{
    // The core's texts hold paths as the file system spells them, in the local 8-bit encoding.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok, window);
    // A path may hold "<" and must not be taken for markup.
    box.setTextFormat(Qt::PlainText);
    runModal(box);
}
