// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wiadomosc.h"

namespace mailbox {

Table wiadomosci;

} // namespace mailbox
