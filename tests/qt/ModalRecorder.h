// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <functional>
#include <vector>

class QFileDialog;

/// Plays the user at every modal dialog while it lives: each error box is recorded and answered
/// with OK; each open dialog goes to the given answer, which returns the dialog's result.
class ModalRecorder {
public:
    struct ErrorBox {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QList<QAbstractButton*>::size_type buttonCount;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format;
        QWidget* parent;
    };
    using FileDialogAnswer = std::function<int(QFileDialog&)>;

    explicit ModalRecorder(FileDialogAnswer answer = {});
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    std::vector<ErrorBox> boxes;
    int fileDialogs = 0;
    int otherDialogs = 0;
};
