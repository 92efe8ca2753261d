// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageComposer.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr std::array<std::string_view, 16> kFirstNames{"Anna",  "Piotr", "Maria", "John",  "Emma", "Lukas",
                                                       "Sofia", "Marek", "Julia", "David", "Ewa",  "Tomasz",
                                                       "Chloe", "Jan",   "Olga",  "Henrik"};
constexpr std::array<std::string_view, 12> kLastNames{"Kowalska",   "Nowak", "Smith",  "Muller", "Rossi",  "Dubois",
                                                      "Wisniewski", "Berg",  "Larsen", "Novak",  "Garcia", "Brown"};
// These domains serve both the people's addresses and the relay hosts in Received lines.
constexpr std::array<std::string_view, 8> kDomains{"example.com",  "example.org",      "mail.example.net",
                                                   "post.example", "firma.example",    "uni.example.edu",
                                                   "shop.example", "lists.example.org"};
constexpr std::array<std::string_view, 14> kTopics{
    "Quarterly report",       "Invoice for March",   "Holiday photos", "Meeting notes",   "Contract draft",
    "Project plan",           "Scanned documents",   "Travel booking", "Budget 2023",     "Minutes of the board",
    "Your order has shipped", "Presentation slides", "Family dinner",  "Application form"};
// No "from" and no colons: a body line must never look like an mbox separator or a header.
constexpr std::array<std::string_view, 40> kWords{
    "the",      "report",  "attached", "please",  "find",   "we",      "will",   "meet",    "next",   "week",
    "budget",   "numbers", "look",     "good",    "thanks", "for",     "your",   "help",    "with",   "this",
    "project",  "team",    "client",   "invoice", "photos", "holiday", "review", "changes", "before", "friday",
    "document", "version", "final",    "draft",   "send",   "me",      "back",   "signed",  "copy",   "soon"};

// The MIME type and the extension are picked as one entry, so a file name always matches its
// Content-Type.
struct AttachmentType {
    std::string_view mime;
    std::string_view extension;
};
constexpr std::array<AttachmentType, 6> kAttachmentTypes{{
    {"application/pdf", "pdf"},
    {"image/jpeg", "jpg"},
    {"image/png", "png"},
    {"application/zip", "zip"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
}};
constexpr std::array<std::string_view, 8> kFileStems{"report",      "IMG_",     "scan",   "invoice",
                                                     "Screenshot ", "contract", "slides", "budget"};

// base64Lines indexes this with six bits, so it must hold exactly 64 characters.
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Identifiers and boundaries use this set, which has no '+', '/' or '='.
constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 76 is a multiple of 4, so only the last line of a payload can hold a padded group.
constexpr std::size_t kBase64LineLength = 76;
// prose() moves a word to a new line when the word would pass this width.
constexpr std::size_t kTextWidth = 72;

// Wrapping the array in a span lets Random::pick deduce T. The result refers into the constant
// array.
template <class T, std::size_t N> const T& pickFrom(Random& random, const std::array<T, N>& choices)
{
    return random.pick(std::span<const T>(choices));
}

// Each character is drawn on its own, uniformly from alphabet. A length of 0 yields an empty
// string.
std::string randomText(Random& random, std::string_view alphabet, std::size_t length)
{
    std::string text(length, ' ');
    for (auto& c : text)
        c = alphabet[random.index(alphabet.size())];
    return text;
}

} // namespace

// The Random is held by reference and must outlive the composer. lineEnd_ views a string literal.
MessageComposer::MessageComposer(Random& random, bool crlf) : random_(random), lineEnd_(crlf ? "\r\n" : "\n") {}

// out_ is set by compose, so this must not run before the first compose. Every call, blank lines
// included, adds one to lines_, which keeps counting across messages.
void MessageComposer::line(std::string_view text)
{
    out_->append(text);
    out_->append(lineEnd_);
    ++lines_;
}

MessageComposer::Person MessageComposer::person()
{
    const std::string_view first = pickFrom(random_, kFirstNames);
    const std::string_view last = pickFrom(random_, kLastNames);
    std::string address(first);
    address += '.';
    address += last;
    for (auto& c : address)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    address += '@';
    address += pickFrom(random_, kDomains);
    return Person{std::string(first) + " " + std::string(last), address};
}

std::string MessageComposer::subject()
{
    // 30 percent get "Re: ". 10 percent of the rest, 7 percent in all, get "Fwd: ", and 63 percent
    // get no prefix.
    std::string text = random_.percent(30) ? "Re: " : random_.percent(10) ? "Fwd: " : "";
    text += pickFrom(random_, kTopics);
    if (random_.percent(40))
        text += " #" + std::to_string(random_.between(100, 9999));
    return text;
}

std::string MessageComposer::boundary()
{
    // Twelve dashes and 24 random characters; "--" plus this text opens each part.
    return "------------" + randomText(random_, kAlphanumeric, 24);
}

void MessageComposer::envelope(const MailDate& date, const Person& from, const Person& to)
{
    // The separator line carries the local date with no offset, in the form separatorText writes.
    line("From - " + date.separatorText());
    line("X-Mozilla-Status: 0001");
    line("X-Mozilla-Status2: 00000000");
    line("X-Mozilla-Keys:" + std::string(80, ' '));
    line("Return-Path: <" + from.address + ">");
    line("Delivered-To: " + to.address);
    const std::string host =
        "mx" + std::to_string(random_.between(1, 9)) + "." + std::string(pickFrom(random_, kDomains));
    line("Received: from " + host + " (" + host + " [192.0.2." + std::to_string(random_.between(1, 254)) + "])");
    // Lines beginning with a tab continue the header above, so the trace's date never starts a
    // line with "Date:" and is not counted.
    line("\tby mail.example.net (Postfix) with ESMTPS id " + randomText(random_, kAlphanumeric, 11));
    line("\tfor <" + to.address + ">; " + date.headerText());
    // Half the messages carry a folded DKIM-Signature block. find always succeeds here because
    // person() always inserts '@'.
    if (random_.percent(50)) {
        line("DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" +
             from.address.substr(from.address.find('@') + 1) + ";");
        line("\ts=mail; t=" + std::to_string(date.utcSeconds) + ";");
        // 43 random characters and "=" make a 44-character value.
        line("\tbh=" + randomText(random_, kBase64Alphabet, 43) + "=;");
        line("\th=From:To:Subject:Date;");
        line("\tb=" + randomText(random_, kBase64Alphabet, 70));
        line("\t " + randomText(random_, kBase64Alphabet, 70));
    }
}

void MessageComposer::clientHeaders(const MailDate& date, const Person& from, const Person& to)
{
    // Three random groups of 8, 4 and 12 characters, then the sender's domain with its '@'.
    std::string messageId = "Message-ID: <";
    messageId += randomText(random_, kAlphanumeric, 8);
    messageId += '-';
    messageId += randomText(random_, kAlphanumeric, 4);
    messageId += '-';
    messageId += randomText(random_, kAlphanumeric, 12);
    messageId += from.address.substr(from.address.find('@'));
    messageId += '>';
    const std::string subjectLine = "Subject: " + subject();
    // Some clients put the subject before the date; the scan then files it under the previous message.
    const bool subjectFirst = random_.percent(15);
    // The subject-first order puts From, To and Subject ahead of Message-ID and Date, and it
    // leaves out User-Agent and Content-Language.
    if (subjectFirst) {
        line("From: " + from.name + " <" + from.address + ">");
        line("To: " + to.name + " <" + to.address + ">");
        line(subjectLine);
    }
    line(messageId);
    line("Date: " + date.headerText());
    // dateLines_ must grow with every written line that begins with "Date:", here and in
    // forwardedHeaders.
    ++dateLines_;
    line("MIME-Version: 1.0");
    if (!subjectFirst) {
        // The User-Agent value continues on the next line, which begins with a space.
        line("User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:102.0) Gecko/20100101");
        line(" Thunderbird/102.15.1");
        line("Content-Language: en-US");
        line("To: " + to.name + " <" + to.address + ">");
        line("From: " + from.name + " <" + from.address + ">");
        line(subjectLine);
    }
}

// Half the time the boundary parameter is folded onto a continuation line; otherwise it stays on
// the Content-Type line.
void MessageComposer::contentTypeHeader(std::string_view type, std::string_view boundaryText)
{
    const std::string value = "boundary=\"" + std::string(boundaryText) + "\"";
    if (random_.percent(50)) {
        line("Content-Type: " + std::string(type) + ";");
        line(" " + value);
    } else {
        line("Content-Type: " + std::string(type) + "; " + value);
    }
}

// Paragraphs are separated by blank lines, and zero paragraphs writes nothing. Each paragraph has
// 8 to 90 words with the first capitalized, which works because every word in kWords is lowercase
// ASCII.
void MessageComposer::prose(unsigned paragraphs)
{
    for (unsigned p = 0; p < paragraphs; ++p) {
        if (p > 0)
            line("");
        std::string text;
        const std::uint64_t words = random_.between(8, 90);
        for (std::uint64_t w = 0; w < words; ++w) {
            std::string word(pickFrom(random_, kWords));
            if (w == 0)
                word[0] = static_cast<char>(word[0] - 'a' + 'A');
            // A word goes to the next line when it would pass 72 characters: with 68 characters
            // held, "report" needs 68 + 1 + 6 = 75 and starts a new line. The empty check means a
            // lone word is never preceded by a flushed empty line.
            if (!text.empty() && text.size() + 1 + word.size() > kTextWidth) {
                line(text + " "); // format=flowed: a trailing space marks a soft break
                text.clear();
            }
            if (!text.empty())
                text += ' ';
            text += word;
        }
        // The last line of a paragraph ends with a period and no trailing space, which closes the
        // flowed paragraph.
        line(text + ".");
    }
}

void MessageComposer::forwardedHeaders()
{
    const Person from = person();
    const Person to = person();
    // This earlier date comes from a fixed range of seconds with a fixed +0100 offset, independent
    // of the message's own date.
    MailDate earlier{static_cast<std::int64_t>(random_.between(1'400'000'000, 1'500'000'000)), 60};
    line("-------- Forwarded Message --------");
    line("Subject: \t" + subject());
    // The tab comes after "Date:", so this line also begins with "Date:" and is counted.
    line("Date: \t" + earlier.headerText());
    ++dateLines_;
    line("From: \t" + from.name + " <" + from.address + ">");
    line("To: \t" + to.name + " <" + to.address + ">");
    line("");
}

void MessageComposer::textPart()
{
    line("Content-Type: text/plain; charset=UTF-8; format=flowed");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    line("Hello,");
    line("");
    // Three percent of text parts quote a forwarded message's headers before the prose.
    if (random_.percent(3))
        forwardedHeaders();
    prose(static_cast<unsigned>(random_.between(1, 5)));
    if (random_.percent(30)) {
        line("");
        // The attribution line has a fixed date and starts with "On", so it is not a date line.
        // The quoted lines that follow start with "> ".
        line("On 02.03.2023 09:15, " + person().name + " wrote:");
        const std::uint64_t quoted = random_.between(2, 12);
        for (std::uint64_t q = 0; q < quoted; ++q)
            line("> " + std::string(pickFrom(random_, kWords)) + " " + std::string(pickFrom(random_, kWords)) + " " +
                 std::string(pickFrom(random_, kWords)));
    }
    line("");
    // "-- " with its trailing space opens the signature.
    line("-- ");
    line(person().name);
    line("");
}

void MessageComposer::htmlPart()
{
    line("Content-Type: text/html; charset=UTF-8");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    line("<!DOCTYPE html>");
    line("<html>");
    line("  <head>");
    line("    <meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">");
    line("  </head>");
    line("  <body>");
    // One to five paragraphs of four random words each, unrelated to the text part's prose.
    const std::uint64_t paragraphs = random_.between(1, 5);
    for (std::uint64_t p = 0; p < paragraphs; ++p) {
        line("    <p>" + std::string(pickFrom(random_, kWords)) + " " + std::string(pickFrom(random_, kWords)) + " " +
             std::string(pickFrom(random_, kWords)) + " " + std::string(pickFrom(random_, kWords)) + "</p>");
    }
    line("  </body>");
    line("</html>");
    line("");
}

// The text part comes first and the HTML part second, each opened by the delimiter; the closing
// delimiter adds "--".
void MessageComposer::alternativeBody(std::string_view boundaryText)
{
    const std::string open = "--" + std::string(boundaryText);
    line(open);
    textPart();
    line(open);
    htmlPart();
    line(open + "--");
    line("");
}

// characters arrives as a multiple of 4 and padding as at most 2, both from attachmentPart. Each
// next() supplies ten six-bit groups from its low 60 bits, and the top 4 bits are dropped.
void MessageComposer::base64Lines(std::uint64_t characters, unsigned padding)
{
    std::string text;
    while (characters > 0) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(characters, kBase64LineLength));
        text.resize(length);
        std::uint64_t bits = 0;
        unsigned left = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (left == 0) {
                bits = random_.next();
                left = 10;
            }
            text[i] = kBase64Alphabet[bits & 63];
            bits >>= 6;
            --left;
        }
        characters -= length;
        // Only the payload's last line is padded, by replacing its final characters in place. For
        // example, 160 characters with padding 2 give lines of 76, 76 and 8, and the last ends in
        // "==".
        if (characters == 0)
            text.replace(length - padding, padding, padding, '=');
        line(text);
    }
}

void MessageComposer::attachmentPart(std::string_view boundaryText, std::uint64_t base64Bytes)
{
    // A stem such as "IMG_" or "Screenshot " plus a number gives names like "IMG_42.jpg" or
    // "Screenshot 17.png".
    const AttachmentType& type = pickFrom(random_, kAttachmentTypes);
    const std::string file = std::string(pickFrom(random_, kFileStems)) + std::to_string(random_.between(1, 9999)) +
                             "." + std::string(type.extension);
    line("--" + std::string(boundaryText));
    // 70 percent write the three headers unfolded. The rest fold name and filename onto
    // continuation lines and put the encoding before the disposition.
    if (random_.percent(70)) {
        line("Content-Type: " + std::string(type.mime) + "; name=\"" + file + "\"");
        line("Content-Disposition: attachment; filename=\"" + file + "\"");
        line("Content-Transfer-Encoding: base64");
    } else {
        line("Content-Type: " + std::string(type.mime) + ";");
        line(" name=\"" + file + "\"");
        line("Content-Transfer-Encoding: base64");
        line("Content-Disposition: attachment;");
        line(" filename=\"" + file + "\"");
    }
    line("");
    // Whole groups of four characters; the last group of a payload not divisible by 3 is padded.
    const std::uint64_t characters = std::max<std::uint64_t>(4, base64Bytes / 4 * 4);
    // Padding of 0, 1 or 2 is drawn uniformly, so the decoded length is not always a multiple of
    // 3.
    base64Lines(characters, static_cast<unsigned>(random_.below(3)));
    line("");
}

// out_ keeps pointing at out after return, and compose only appends to it. The sender and
// recipient are drawn before the envelope and reused by the client headers.
void MessageComposer::compose(std::string& out, Shape shape, const MailDate& date, std::uint64_t attachmentBytes)
{
    out_ = &out;
    const Person from = person();
    const Person to = person();
    envelope(date, from, to);
    // The outer boundary is drawn for every shape, so plainText consumes it from the random stream
    // too.
    const std::string outer = boundary();
    switch (shape) {
    case Shape::plainText:
        clientHeaders(date, from, to);
        // A plain message has no part headers of its own and no greeting or signature, only 1 to 6
        // paragraphs.
        line("Content-Type: text/plain; charset=UTF-8; format=flowed");
        line("Content-Transfer-Encoding: 7bit");
        line("");
        prose(static_cast<unsigned>(random_.between(1, 6)));
        line("");
        return;
    case Shape::alternative:
        clientHeaders(date, from, to);
        contentTypeHeader("multipart/alternative", outer);
        line("");
        // A preamble before the first delimiter, which MIME readers skip.
        line("This is a multi-part message in MIME format.");
        alternativeBody(outer);
        return;
    case Shape::mixed:
    // Both mixed shapes leave the switch and share the code below.
    case Shape::mixedAlternative:
        break;
    }
    clientHeaders(date, from, to);
    contentTypeHeader("multipart/mixed", outer);
    line("");
    line("This is a multi-part message in MIME format.");
    // The nested alternative gets its own boundary, distinct from the outer one, and opens the
    // first part of the mixed body.
    if (shape == Shape::mixedAlternative) {
        const std::string inner = boundary();
        line("--" + outer);
        contentTypeHeader("multipart/alternative", inner);
        line("");
        alternativeBody(inner);
    } else {
        line("--" + outer);
        textPart();
    }
    // One attachment 60 percent of the time, two 30 percent (75 percent of the remaining 40), and
    // three 10 percent.
    const std::uint64_t attachments = random_.percent(60) ? 1 : random_.percent(75) ? 2 : 3;
    std::uint64_t left = attachmentBytes;
    for (std::uint64_t a = 0; a < attachments; ++a) {
        // Each share but the last takes a quarter to three quarters of what remains, and the last
        // takes the rest. So the shares sum to attachmentBytes and left never goes below zero; for
        // example, 100000 over three might split 40000, 30000, 30000.
        const std::uint64_t share = a + 1 == attachments ? left : random_.between(left / 4, left * 3 / 4);
        attachmentPart(outer, share);
        left -= share;
    }
    // The closing outer delimiter, then a blank line before the next separator.
    line("--" + outer + "--");
    line("");
}
