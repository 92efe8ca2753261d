// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// The input split into a control part, whose bytes choose how the target runs, and the rest.
struct FuzzInput {
    FuzzInput(const std::uint8_t* data, std::size_t size, std::size_t controlBytes);

    std::uint8_t control(std::size_t index) const; ///< 0 where the input was too short
    std::string_view payload;

private:
    std::vector<std::uint8_t> control_;
};
