// SPDX-License-Identifier: GPL-3.0-or-later
#include "Modal.h"

#include <QDialog>

namespace {

ModalStandIn& installedStandIn()
{
    static ModalStandIn standIn;
    return standIn;
}

} // namespace

int runModal(QDialog& dialog)
{
    if (const ModalStandIn& standIn = installedStandIn())
        return standIn(dialog);
    return dialog.exec();
}

void setModalStandIn(ModalStandIn standIn)
{
    installedStandIn() = std::move(standIn);
}
