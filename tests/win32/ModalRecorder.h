// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Modal.h"

#include <functional>
#include <string>
#include <vector>

/// Plays the user at every modal dialog while it lives: each message box is recorded and
/// answered with OK; each open dialog goes to the given answer, which returns the dialog's result.
class ModalRecorder {
public:
    struct MessageBox {
        HWND owner;
        std::string text;    ///< UTF-8
        std::string caption; ///< UTF-8
        UINT type;
    };
    using OpenDialogAnswer = std::function<BOOL(OPENFILENAMEW&)>;

    explicit ModalRecorder(OpenDialogAnswer answer = {});
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    std::vector<MessageBox> boxes;
    int openDialogs = 0;
};

/// An open dialog's answer: confirms that name (UTF-8), or cancels when there is none.
ModalRecorder::OpenDialogAnswer choose(const std::string* utf8Name);
