// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutFiles.h"

#include <fstream>

namespace fs = std::filesystem;

// Replaces every "@" with the root's generic path, which uses forward slashes on every platform.
std::string atRoot(std::string text, const fs::path& root)
{
    const std::string folder = root.generic_string();
    // The search resumes just past the inserted path, so an "@" inside the root's own path is
    // never replaced again: with root "/t@x", "@/a" becomes "/t@x/a".
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
        text.replace(at, 1, folder);
    return text;
}

void makeLayout(const fs::path& root, const std::vector<File>& files, const std::vector<Link>& links)
{
    for (const File& file : files) {
        fs::create_directories((root / file.path).parent_path());
        std::ofstream(root / file.path, std::ios::binary) << atRoot(file.text, root);
    }
    for (const Link& link : links) {
        // A link's folder is made first, and its target gets the same "@" substitution, so it can
        // name a path inside the layout.
        fs::create_directories((root / link.path).parent_path());
        fs::create_symlink(atRoot(link.target, root), root / link.path);
    }
}
