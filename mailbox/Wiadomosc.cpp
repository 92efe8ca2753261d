#include "Wiadomosc.h"

namespace mailbox {

Table wiadomosci;

} // namespace mailbox
