#pragma once

#include "Errors.h"
#include "InputFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mailbox {

/// Writes a mailbox's new content beside it and puts it in the mailbox's place only when the
/// content is complete and on disk: a temporary file in the mailbox's directory (its name
/// begins with "." and holds ".quillmere-"), flushed and synced, renamed over the mailbox, and
/// the directory synced. Until then, and on every failure, the mailbox stays as it was.
///
/// A symbolic link is followed: the file it points to is replaced and the link kept. Permission
/// bits, owner, group and extended attributes (ACLs among them) carry over where allowed.
/// Other hard links of the mailbox keep the old content.
///
/// Failures are held until commit(), which reports the first of them, so that an error of the
/// pass that produces the lines comes first, as it would if the file were written at the end.
class SafeRewrite {
public:
    /// lineCount bounds the growth: every line may gain one byte when its break becomes CR LF.
    SafeRewrite(const std::filesystem::path& mailbox, const FileIdentity& loaded, std::int64_t lineCount);
    ~SafeRewrite(); ///< removes the temporary file unless committed
    SafeRewrite(const SafeRewrite&) = delete;
    SafeRewrite& operator=(const SafeRewrite&) = delete;

    void append(std::string_view line); ///< the line and CR LF

    /// Throws cannotCreate or streamWriteError; the mailbox is unchanged then.
    void commit();

private:
    void createTemporary(std::int64_t lineCount);
    void flushBuffer();
    void fail(Error error);
    void replaceMailbox();
    void discardTemporary();

    std::filesystem::path mailbox_; ///< as the user named it, for the error texts
    std::filesystem::path target_;  ///< the file it resolves to
    FileIdentity loaded_;
    std::optional<Error> failure_;
    std::string temporary_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

} // namespace mailbox
