// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace mailbox {

/// Whether a line that arrives in pieces equals a given text, byte for byte: decided by length
/// as soon as the line outgrows the text, else compared as the pieces come.
class LineEquality {
public:
    explicit LineEquality(std::string_view text) : text_(text) {}

    void add(std::string_view piece)
    {
        if (!equal_)
            return;
        equal_ = piece.size() <= text_.size() - seen_ && text_.substr(seen_, piece.size()) == piece;
        seen_ += piece.size();
    }
    /// At the line's end: whether it equals the text.
    bool equal() const { return equal_ && seen_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t seen_ = 0;
    bool equal_ = true;
};

} // namespace mailbox
