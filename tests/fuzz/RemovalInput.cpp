// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemovalInput.h"

#include <cstdint>

std::string removalMailbox(const FuzzInput& input)
{
    std::string bytes;
    // Bit 2 of control byte 0 asks for the preamble; its two low bits are left to choose the
    // marks.
    if (input.control(0) & 4)
        for (int k = 0; k < 300; ++k)
            bytes += "preamble\n";
    bytes += input.payload;
    return bytes;
}

std::vector<bool> removalMarks(const FuzzInput& input, std::size_t items)
{
    std::uint64_t mask = 0;
    // Control bytes 1 to 8 form one 64-bit mask, byte 1 in its lowest eight bits.
    for (std::size_t i = 0; i < 8; ++i)
        mask |= std::uint64_t{input.control(1 + i)} << (8 * i);
    std::vector<bool> checked(items);
    for (std::size_t k = 0; k < items; ++k) {
        switch (input.control(0) & 3) {
        case 0:
            checked[k] = false;
            break;
        case 1:
            checked[k] = true;
            break;
        default:
            // Values 2 and 3 both use the mask; item 64 wraps round to bit 0.
            checked[k] = (mask >> (k % 64)) & 1;
        }
    }
    return checked;
}
