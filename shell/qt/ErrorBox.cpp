// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include "Modal.h"
#include "mailbox/Errors.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

/// The core's texts hold paths as the file system spells them: UTF-8 on Windows, the local
/// 8-bit encoding elsewhere.
QString decodeMessage(const std::string& text)
{
    const auto size = static_cast<qsizetype>(text.size());
#ifdef _WIN32
    return QString::fromUtf8(text.data(), size);
#else
    return QString::fromLocal8Bit(text.data(), size);
#endif
}

} // namespace

void showErrorBox(QWidget* window, std::string_view message)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    decodeMessage(mailbox::errorBoxText(message)), QMessageBox::Ok, window);
    // A path may hold "<" and must not be taken for markup.
    box.setTextFormat(Qt::PlainText);
    runModal(box);
}
