// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mailbox {

/// A failure that ends a command; what() is the text the error box shows before its full-stop rule.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The reason given when the mailbox changed between two reads of one command.
inline constexpr std::string_view kChangedMeanwhile =
    "The mailbox was changed by another program while it was processed";

/// "Cannot open file "<full path>". <reason>"
Error cannotOpen(const std::filesystem::path& path, std::string_view reason);
/// "Cannot create file "<full path>". <reason>"
Error cannotCreate(const std::filesystem::path& path, std::string_view reason);
/// Refuses a rewrite whose new content the mailbox's file system has no room for.
Error notEnoughSpace(const std::filesystem::path& path);
Error streamReadError();
Error streamWriteError();
Error listIndexOutOfBounds(std::int64_t index);
/// Past the limit of messages that the table holds.
Error tooManyMessages(std::size_t limit);

/// The operating system's text for an error code, without trailing spaces,
/// control characters or full stops.
std::string systemReason(int errorCode);

/// The path as the error texts show it: absolute and normalised, in the platform's bytes.
std::string fullPathText(const std::filesystem::path& path);

/// The reason's tail where a failed replacement left the old content under another name: the
/// full paths of both contents.
std::string bothContentsKept(const std::filesystem::path& oldContent, const std::filesystem::path& newContent);

} // namespace mailbox
