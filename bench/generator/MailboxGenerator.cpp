// SPDX-License-Identifier: GPL-3.0-or-later
#include "MailboxGenerator.h"

#include "MessageComposer.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string>

namespace {

constexpr std::int64_t kFirstDelivery = 1'546'300'800; // 2019-01-01 00:00:00 UTC
// Each message draws one of these uniformly, the half-hour 330 among them.
constexpr std::array<int, 5> kOffsetsMinutes{60, 120, 0, -300, 330};
constexpr double kShareWithAttachments = 0.68;         // mixed and mixedAlternative below
constexpr double kBytesBesideAttachments = 5 * 1024.0; // headers and text of a typical message
constexpr std::uint64_t kSmallestAttachment = 2 * 1024;
constexpr std::uint64_t kDefaultMessageBytes = 128 * 1024;
constexpr std::uint64_t kDefaultMostMessages = 8000;

// Splits 0..99 into 20 plainText, 12 alternative, 43 mixed and 25 mixedAlternative. The two mixed
// shapes make the 68 percent that kShareWithAttachments assumes, so changing these thresholds
// means changing that constant too.
MessageComposer::Shape pickShape(Random& random)
{
    const std::uint64_t draw = random.below(100);
    if (draw < 20)
        return MessageComposer::Shape::plainText;
    if (draw < 32)
        return MessageComposer::Shape::alternative;
    if (draw < 75)
        return MessageComposer::Shape::mixed;
    return MessageComposer::Shape::mixedAlternative;
}

/// The base64 bytes of one message's attachments: around the mean that spreads what is left
/// over the messages still to come, so the requested count comes out whatever the size.
std::uint64_t attachmentBytes(Random& random, std::uint64_t left, std::uint64_t messagesLeft)
{
    // Dividing by at least 50 keeps the last messages, and any after the count is reached, from
    // putting everything that remains into one attachment.
    const double perMessage =
        static_cast<double>(left) / static_cast<double>(std::max<std::uint64_t>(messagesLeft, 50));
    // Only the share of messages with attachments carries them, so that share is divided back out.
    // With 10 MiB left over 100 messages, (104857.6 - 5120) / 0.68 gives a mean near 146673 bytes.
    const double mean = std::max(4096.0, (perMessage - kBytesBesideAttachments) / kShareWithAttachments);
    const double drawn = std::clamp(random.exponential(mean), static_cast<double>(kSmallestAttachment), 8 * mean);
    // Leaves 2 KiB plus 8 KiB for the rest of the message, so the total ends near the target. With
    // 12288 bytes or fewer left, the floor of 2048 applies instead.
    const std::uint64_t room =
        left > 2 * kSmallestAttachment + 8192 ? left - kSmallestAttachment - 8192 : kSmallestAttachment;
    return std::min(static_cast<std::uint64_t>(drawn), room);
}

} // namespace

GeneratedMailbox generateMailbox(std::FILE* out, const GeneratorOptions& options)
{
    Random random(options.seed);
    MessageComposer composer(random, options.crlf);
    // With no count given, 1 GiB asks for 8192 messages, which is clamped to 8000, and anything
    // under 128 KiB asks for one.
    const std::uint64_t messages =
        options.messages > 0 ? options.messages
                             : std::clamp<std::uint64_t>(options.bytes / kDefaultMessageBytes, 1, kDefaultMostMessages);
    GeneratedMailbox made;
    std::int64_t delivered = kFirstDelivery;
    std::string message;
    // The byte target, not the count, ends the loop, so the count only steers attachment sizes. A
    // zero target writes nothing.
    while (made.bytes < options.bytes) {
        // Delivery times strictly increase, by one minute to six hours each.
        delivered += static_cast<std::int64_t>(random.between(60, 6 * 3600));
        const MailDate date{delivered, random.pick(std::span<const int>(kOffsetsMinutes))};
        const MessageComposer::Shape shape = pickShape(random);
        const std::uint64_t messagesLeft = messages > made.messages ? messages - made.messages : 0;
        const std::uint64_t attachments = attachmentBytes(random, options.bytes - made.bytes, messagesLeft);
        message.clear();
        composer.compose(message, shape, date, attachments);
        if (std::fwrite(message.data(), 1, message.size(), out) != message.size())
            throw std::runtime_error("write failed");
        made.bytes += message.size();
        ++made.messages;
    }
    if (std::fflush(out) != 0)
        throw std::runtime_error("write failed");
    // The composer lives for the whole loop, so its counters cover every message.
    made.lines = composer.lines();
    made.dateLines = composer.dateLines();
    return made;
}
