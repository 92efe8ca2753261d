// SPDX-License-Identifier: GPL-3.0-or-later
#include "Modal.h"

namespace {

MessageBoxStandIn& messageBoxStandIn()
{
    static MessageBoxStandIn standIn;
    return standIn;
}

OpenDialogStandIn& openDialogStandIn()
{
    static OpenDialogStandIn standIn;
    return standIn;
}

} // namespace

int showMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    // An empty std::function tests false, so the system's dialog runs.
    if (const MessageBoxStandIn& standIn = messageBoxStandIn())
        return standIn(owner, text, caption, type);
    return MessageBoxW(owner, text, caption, type);
}

BOOL showOpenDialog(OPENFILENAMEW& dialog)
{
    if (const OpenDialogStandIn& standIn = openDialogStandIn())
        return standIn(dialog);
    return GetOpenFileNameW(&dialog);
}

void setMessageBoxStandIn(MessageBoxStandIn standIn)
{
    messageBoxStandIn() = std::move(standIn);
}

void setOpenDialogStandIn(OpenDialogStandIn standIn)
{
    openDialogStandIn() = std::move(standIn);
}
