// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"

#include <algorithm>

FuzzInput::FuzzInput(const std::uint8_t* data, std::size_t size, std::size_t controlBytes)
{
    // Input shorter than controlBytes is all control, with an empty payload: size 3 and
    // controlBytes 4 give three control bytes.
    const std::size_t taken = std::min(size, controlBytes);
    control_.assign(data, data + taken);
    payload = std::string_view(reinterpret_cast<const char*>(data) + taken, size - taken);
}

std::uint8_t FuzzInput::control(std::size_t index) const
{
    return index < control_.size() ? control_[index] : 0;
}
