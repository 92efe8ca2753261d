// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/Errors.h"

#include "mailbox/base/PlatformText.h"

namespace mailbox {

namespace {

// Joins the pieces as cannotOpen and cannotCreate show them: what, the quoted full path, a full
// stop, then the reason as given.
std::string fileError(std::string_view what, const std::filesystem::path& path, std::string_view reason)
{
    std::string text(what);
    text += " \"";
    text += fullPathText(path);
    text += "\". ";
    text += reason;
    return text;
}

bool isTrimmedFromReason(unsigned char c)
{
    // Control bytes, spaces, full stops and DEL, so a system text such as "Access is denied.\r\n"
    // ends as "Access is denied" before the error box adds its own stop.
    return c <= ' ' || c == '.' || c == 0x7f;
}

} // namespace

Error cannotOpen(const std::filesystem::path& path, std::string_view reason)
{
    return Error(fileError("Cannot open file", path, reason));
}

Error cannotCreate(const std::filesystem::path& path, std::string_view reason)
{
    return Error(fileError("Cannot create file", path, reason));
}

Error notEnoughSpace(const std::filesystem::path& path)
{
    return cannotCreate(path, "Not enough free space");
}

Error streamReadError()
{
    return Error("Stream read error");
}

Error streamWriteError()
{
    return Error("Stream write error");
}

Error listIndexOutOfBounds(std::int64_t index)
{
    return Error("List index out of bounds (" + std::to_string(index) + ")");
}

Error tooManyMessages(std::size_t limit)
{
    // The limit is named twice: the mailbox holds more, and the list stops at that count.
    return Error("The mailbox holds more than " + std::to_string(limit) + " messages; only the first " +
                 std::to_string(limit) + " are listed");
}

std::string systemReason(int errorCode)
{
    std::string reason = systemText(errorCode);
    // Trims from the end only; a text made wholly of such bytes ends empty.
    while (!reason.empty() && isTrimmedFromReason(static_cast<unsigned char>(reason.back())))
        reason.pop_back();
    return reason;
}

std::string fullPathText(const std::filesystem::path& path)
{
    // An empty path shows as empty quotes, not as the current folder.
    if (path.empty())
        return {};
    // absolute() may fail; its error is dropped and the path is shown as given, still normalised.
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored);
    if (full.empty())
        full = path;
    return pathBytes(full.lexically_normal());
}

std::string bothContentsKept(const std::filesystem::path& oldContent, const std::filesystem::path& newContent)
{
    // Both paths go through fullPathText, so each shows absolute and normalised.
    return "; the old content is kept in \"" + fullPathText(oldContent) + "\" and the new content in \"" +
           fullPathText(newContent) + "\"";
}

} // namespace mailbox
