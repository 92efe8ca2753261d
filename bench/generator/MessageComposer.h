// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MailDate.h"
#include "Random.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Writes Thunderbird-like messages, each after its "From - " separator: the Mozilla status
/// headers, the delivery trace, the client's headers, and a body of one of four shapes.
class MessageComposer {
public:
    enum class Shape {
        plainText,        ///< text/plain without a boundary
        alternative,      ///< multipart/alternative: text and html
        mixed,            ///< multipart/mixed: text, then base64 attachments
        mixedAlternative, ///< multipart/mixed: a nested multipart/alternative, then attachments
    };

    MessageComposer(Random& random, bool crlf);

    /// Appends one message to out. The attachments of a mixed shape take about
    /// attachmentBytes bytes of base64 text in all; the other shapes ignore it.
    void compose(std::string& out, Shape shape, const MailDate& date, std::uint64_t attachmentBytes);

    std::uint64_t lines() const { return lines_; }         ///< lines composed so far
    std::uint64_t dateLines() const { return dateLines_; } ///< of them, lines that begin with "Date:"

private:
    struct Person {
        std::string name;
        std::string address;
    };

    void line(std::string_view text);
    Person person();
    std::string subject();
    std::string boundary();
    void envelope(const MailDate& date, const Person& from, const Person& to);
    void clientHeaders(const MailDate& date, const Person& from, const Person& to);
    void contentTypeHeader(std::string_view type, std::string_view boundary);
    void textPart();
    void htmlPart();
    void prose(unsigned paragraphs);
    void forwardedHeaders();
    void alternativeBody(std::string_view boundary);
    void attachmentPart(std::string_view boundary, std::uint64_t base64Bytes);
    void base64Lines(std::uint64_t characters, unsigned padding);

    Random& random_;
    std::string_view lineEnd_;
    std::string* out_ = nullptr;
    std::uint64_t lines_ = 0;
    std::uint64_t dateLines_ = 0;
};
