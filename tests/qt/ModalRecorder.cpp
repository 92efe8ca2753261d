// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalRecorder.h"

#include "Modal.h"

#include <QFileDialog>

ModalRecorder::ModalRecorder(FileDialogAnswer answer)
{
    // Message boxes are recorded and answered OK, file dialogs are counted and handed to the
    // answer, or rejected if there is none, and any other dialog is counted and rejected.
    setModalStandIn([this, answer = std::move(answer)](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes.push_back(ErrorBox{box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                                     box->standardButtons(), box->textFormat(), box->parentWidget()});
            return int(QMessageBox::Ok);
        }
        if (auto* fileDialog = qobject_cast<QFileDialog*>(&dialog)) {
            ++fileDialogs;
            return answer ? answer(*fileDialog) : int(QDialog::Rejected);
        }
        ++otherDialogs;
        return int(QDialog::Rejected);
    });
}

ModalRecorder::~ModalRecorder()
{
    setModalStandIn({});
}
