// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/commands/LineFacts.h"

namespace mailbox {

/// Where the removal stands in the current message.
enum class Part {
    none,             ///< the message's own header, or past its closing delimiter
    header,           ///< a part header that has named no file
    attachmentHeader, ///< a part header that has named a file
    body,             ///< the message's body, or the body of a part that named no file
    attachmentBody,   ///< the body of a part that named a file
};

struct RemovalState {
    bool checked = false; ///< the current message's item is checked
    Part part = Part::none;
    bool afterEmptyLine = false;

    friend constexpr bool operator==(const RemovalState&, const RemovalState&) = default;
};

/// The writing rule, applied to the state that a line's own markers have made.
constexpr bool drops(const RemovalState& state)
{
    return state.checked && state.part == Part::attachmentBody;
}

// The named transitions.
constexpr RemovalState startMessage(bool checked)
{
    return {checked, Part::none, false};
}
constexpr RemovalState endParts(RemovalState state)
{
    state.part = Part::none;
    return state;
}
constexpr RemovalState startPart(RemovalState state)
{
    state.part = Part::header;
    return state;
}
constexpr RemovalState nameFile(RemovalState state)
{
    state.part = Part::attachmentHeader;
    return state;
}
constexpr RemovalState startBody(RemovalState state)
{
    const bool attachment = state.part == Part::attachmentHeader || state.part == Part::attachmentBody;
    state.part = attachment ? Part::attachmentBody : Part::body;
    return state;
}

struct RemovalStep {
    RemovalState next;
    bool kept;

    friend constexpr bool operator==(const RemovalStep&, const RemovalStep&) = default;
};

/// One line: its markers change the state, the writing rule decides, and only then does an
/// empty line start a body, so that the empty line ending a header is kept.
constexpr RemovalStep removalStep(RemovalState state, const LineFacts& line)
{
    // An mbox separator ends a part that no delimiter closed, keeping the next message's
    // separator and the header lines before its date line.
    const bool separates = line.fromLine && state.afterEmptyLine;
    if (line.equals == Equals::nextDate)
        state = startMessage(line.checkedMessage);
    else if (line.equals == Equals::closeDelimiter || separates)
        state = endParts(state);
    else if (line.equals == Equals::openDelimiter)
        state = startPart(state);
    else if (line.namesFile && state.part == Part::header)
        state = nameFile(state);
    const bool kept = !drops(state);
    if (line.empty)
        state = startBody(state);
    state.afterEmptyLine = line.empty;
    return {state, kept};
}

/// Whether a line is kept whatever its later pieces hold, knowing only whether it begins with
/// "From ". What only a line's end tells can keep a line that this drops, and then the line
/// equals a known text; it never drops one that this keeps.
constexpr bool keptFromTheStart(const RemovalState& state, bool fromLine)
{
    return removalStep(state, LineFacts{.fromLine = fromLine}).kept;
}

/// Whether lines that equal no marker text and are not empty leave the state as it is and are
/// dropped, so that they may be passed over in bulk.
constexpr bool dropsPlainLines(const RemovalState& state)
{
    return drops(state) && !state.afterEmptyLine;
}

} // namespace mailbox
