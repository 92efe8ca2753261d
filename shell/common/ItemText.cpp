// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemText.h"

#include "Charset.h"
#include "EncodedWords.h"

namespace shell {

std::string itemText(std::string_view text)
{
    std::string display;
    // Decoded pieces are already UTF-8, so only the raw pieces go through utf8From8Bit, and each
    // byte is converted once.
    for (const DisplayPiece& piece : decodeEncodedWords(text))
        display += piece.decoded ? piece.text : utf8From8Bit(piece.text);
    return display;
}

} // namespace shell
