// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>

struct GeneratorOptions {
    std::uint64_t bytes = 0;    ///< the size to reach; the last message passes it by a few KiB at most
    std::uint64_t seed = 1;     ///< the same seed and options give the same bytes
    std::uint64_t messages = 0; ///< about how many messages; 0: one per 128 KiB, 8,000 at most (the scan lists 10,000)
    bool crlf = false;          ///< CR LF breaks instead of Thunderbird's LF on Linux
};

struct GeneratedMailbox {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t messages = 0;
    std::uint64_t dateLines = 0; ///< lines beginning with "Date:", forwarded headers among them
};

/// Writes a Thunderbird-like mbox: separators, delivery and client headers, plain, alternative
/// and mixed messages with base64 attachments whose sizes vary around what fills the size
/// with the requested number of messages. Throws std::runtime_error when a write fails.
GeneratedMailbox generateMailbox(std::FILE* out, const GeneratorOptions& options);
