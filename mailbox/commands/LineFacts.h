// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/lines/BlockSizes.h"
#include "mailbox/lines/LineEquality.h"
#include "mailbox/lines/LineSource.h"
#include "mailbox/lines/MarkerSearch.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace mailbox {

/// The marker text a line equals. No date line begins with "--", so a line equals one at most.
enum class Equals { nothing, nextDate, openDelimiter, closeDelimiter };

/// What the removal needs to know of one line.
struct LineFacts {
    Equals equals = Equals::nothing;
    bool checkedMessage = false; ///< it opens a message whose item is checked
    bool namesFile = false;      ///< lower(line) holds "name=" (looked for in part headers only)
    bool empty = false;
    bool fromLine = false; ///< begins with "From ", as an mbox separator does

    friend constexpr bool operator==(const LineFacts&, const LineFacts&) = default;
};

/// The texts that lines of the current message are held against.
struct MarkerTexts {
    std::optional<std::string_view> nextDate; ///< none past the table's end
    std::string_view open;                    ///< "--" + boundary; empty where there is none
    std::string_view close;                   ///< "--" + boundary + "--"

    std::string_view text(Equals equals) const
    {
        switch (equals) {
        case Equals::nextDate:
            return nextDate.value_or(std::string_view());
        case Equals::openDelimiter:
            return open;
        case Equals::closeDelimiter:
            return close;
        case Equals::nothing:
            break;
        }
        return {};
    }
};

/// Gathers a line's facts from its pieces as they pass (all but checkedMessage).
class LineFactsGatherer {
public:
    static constexpr std::string_view kAttachmentMarker = "name=";
    static constexpr std::string_view kMboxSeparator = "From ";
    // The first piece of a line holds the separator whole, where the line is that long.
    static_assert(kReadBlock >= kMboxSeparator.size());

    LineFactsGatherer(const MarkerTexts& texts, bool inPartHeader)
        : date_(texts.nextDate.value_or(std::string_view())), open_(texts.open), close_(texts.close),
          hasDate_(texts.nextDate.has_value()), hasDelimiters_(!texts.open.empty())
    {
        // Only a message with delimiters has parts.
        if (inPartHeader && hasDelimiters_)
            name_.emplace(kAttachmentMarker);
    }

    void add(const LinePiece& piece)
    {
        date_.add(piece.bytes);
        open_.add(piece.bytes);
        close_.add(piece.bytes);
        if (name_)
            name_->add(piece.bytes, piece.last);
        if (piece.first)
            fromLine_ = piece.bytes.starts_with(kMboxSeparator);
        length_ += piece.bytes.size();
    }

    bool fromLine() const { return fromLine_; } ///< known from the first piece

    /// Once the line's last piece is added.
    LineFacts facts() const
    {
        LineFacts facts;
        if (hasDate_ && date_.equal())
            facts.equals = Equals::nextDate;
        else if (hasDelimiters_ && open_.equal())
            facts.equals = Equals::openDelimiter;
        else if (hasDelimiters_ && close_.equal())
            facts.equals = Equals::closeDelimiter;
        facts.namesFile = name_ && name_->found();
        facts.empty = length_ == 0;
        facts.fromLine = fromLine_;
        return facts;
    }

private:
    LineEquality date_;
    LineEquality open_;
    LineEquality close_;
    std::optional<MarkerSearch> name_; ///< only in a part header
    bool hasDate_;
    bool hasDelimiters_;
    bool fromLine_ = false;
    std::uintmax_t length_ = 0;
};

} // namespace mailbox
