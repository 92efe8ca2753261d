// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// A file of a folder layout that a test makes, relative to the test's folder; "@" in its text
/// stands for that folder.
struct File {
    const char* path;
    const char* text;
};

/// A symbolic link of such a layout.
struct Link {
    const char* path;
    const char* target; ///< "@" for the test's folder
};

/// The text with every "@" made the folder's path.
std::string atRoot(std::string text, const std::filesystem::path& root);

/// Makes the files, their folders as needed, then the links, in the folder.
void makeLayout(const std::filesystem::path& root, const std::vector<File>& files, const std::vector<Link>& links);
