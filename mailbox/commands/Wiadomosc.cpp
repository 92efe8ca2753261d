// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/commands/Wiadomosc.h"

namespace mailbox {

Table wiadomosci;

} // namespace mailbox
