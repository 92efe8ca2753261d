// SPDX-License-Identifier: GPL-3.0-or-later
// Quillmere: removes attachments from chosen messages of an mbox mailbox, in one window.
//
// The message table, mailbox::wiadomosci, is a namespace-scope object of the core: it exists,
// every entry empty, before main runs, and is released after main returns, once the window and
// the application object are gone. Nothing is written at exit.

#include "Application.h"
#include "Unit1.h"
#include "common/FileSizeSignal.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    shell::ignoreFileSizeSignal();
    QApplication application(argc, argv);
    setUpApplication();
    Tmain main;
    main.show();
    return QApplication::exec();
}
