// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/Errors.h"

#include <string>

/// What the command's error says, or "(no error)" when it succeeded.
template <class Command> std::string errorText(Command&& command)
{
    try {
        command();
    } catch (const mailbox::Error& error) {
        return error.what();
    }
    return "(no error)";
}
