// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Mailboxes.h"

#include <QByteArray>

/// The shared mailboxes as bytes for the Qt tests.
inline const QByteArray kThreeMessages = QByteArray::fromStdString(fixtures::kThreeMessages);
inline const QByteArray kThreeMessagesWithoutAttachments =
    QByteArray::fromStdString(fixtures::kThreeMessagesWithoutAttachments);
inline const QByteArray kThreeMessagesWithoutSecondAttachment =
    QByteArray::fromStdString(fixtures::kThreeMessagesWithoutSecondAttachment);
using fixtures::kThreeItems;
