// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalRecorder.h"

#include "Window.h"

ModalRecorder::ModalRecorder(OpenDialogAnswer answer)
{
    setMessageBoxStandIn([this](HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
        boxes.push_back(MessageBox{owner, utf8(text), utf8(caption), type});
        // Every box gets IDOK whatever buttons its type asks for.
        return IDOK;
    });
    setOpenDialogStandIn([this, answer = std::move(answer)](OPENFILENAMEW& dialog) {
        ++openDialogs;
        // Without an answer the dialog reports FALSE, as a cancelled dialog does.
        return answer ? answer(dialog) : FALSE;
    });
}

ModalRecorder::~ModalRecorder()
{
    setMessageBoxStandIn({});
    setOpenDialogStandIn({});
}

ModalRecorder::OpenDialogAnswer choose(const std::string* utf8Name)
{
    if (!utf8Name)
        return [](OPENFILENAMEW&) { return FALSE; };
    return [name = *utf8Name](OPENFILENAMEW& dialog) {
        // With length -1 the terminator is converted as well, so written is 0 only on failure,
        // such as a name that does not fit in nMaxFile.
        const int written =
            MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, dialog.lpstrFile, static_cast<int>(dialog.nMaxFile));
        return written > 0 ? TRUE : FALSE;
    };
}
