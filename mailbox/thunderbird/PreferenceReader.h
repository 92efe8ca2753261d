// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mailbox {

/// Reads a user's preference file (prefs.js, user.js) as Thunderbird's own parser reads it: each
/// user_pref("name", value); that Thunderbird applies, with its comments (#, //, /* */) skipped
/// and a definition that has a fault in it passed over up to the next ';'.
class PreferenceReader {
public:
    explicit PreferenceReader(std::string_view text);

    /// The next name and value (a string's bytes, true or false, or a number in decimal); false at the end.
    bool next(std::string& name, std::string& value);

private:
    enum class Kind { end, punctuation, word, string, number, fault };
    struct Token {
        Kind kind;
        std::string text;         ///< the punctuation mark, the word, the string's bytes or the digits
        std::uint32_t number = 0; ///< a number's value
    };

    bool definition(Token& token, std::string& name, std::string& value); ///< token: the first, then the one at fault
    bool valueFrom(Token& token, std::string& value);
    Token nextToken(); ///< spaces and comments skipped
    Token word();
    Token number();
    Token quoted(char quote);                          ///< a string, its escapes decoded
    std::optional<std::uint16_t> hexDigits(int count); ///< nothing where a digit is missing
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace mailbox
