// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempDir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include "mailbox/base/LongPath.h"

#include <windows.h>

namespace {

/// The names in a directory, and whether each is a directory itself, through Windows' own calls
/// in the extended form: MinGW's directory iterator, and remove_all with it, holds a directory's
/// path to 260 characters.
template <class Visit> void eachEntry(const std::filesystem::path& directory, Visit visit)
{
    // Entries come from the long-path form of directory\* so that paths longer than 260 characters
    // can be listed.
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(mailbox::longPath(directory / L"*").c_str(), &found);
    // A directory that is missing or cannot be opened simply yields no entries.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        // The self and parent entries are skipped; visiting them would make removeTree recurse
        // forever.
        if (name != L"." && name != L"..")
            visit(std::filesystem::path(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Works depth first, because RemoveDirectoryW removes only empty directories. Every failure is
// ignored, as it is in the other platforms' remove_all.
void removeTree(const std::filesystem::path& directory)
{
    eachEntry(directory, [&](const std::filesystem::path& name, bool isDirectory) {
        if (isDirectory)
            removeTree(directory / name);
        else
            DeleteFileW(mailbox::longPath(directory / name).c_str());
    });
    RemoveDirectoryW(mailbox::longPath(directory).c_str());
}

} // namespace
#endif

// Picks a random name and relies on create_directory returning false for one that already exists.
// After 100 taken names it throws.
TempDir::TempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = std::filesystem::temp_directory_path() / ("quillmere-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path_))
            return;
    }
    throw std::runtime_error("cannot create a test directory");
}

// Errors are swallowed so that the destructor never throws, even when a test leaves files locked
// or the directory half gone.
TempDir::~TempDir()
{
#ifdef _WIN32
    removeTree(path_);
#else
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
#endif
}

// Writes binary and truncated, creating any missing parent folders, so names may include
// subfolders; a failed write throws.
std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const
{
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

// Binary mode keeps CR and LF bytes exactly as stored on every platform.
std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> entriesOf(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
#ifdef _WIN32
    eachEntry(directory, [&](const std::filesystem::path& name, bool) { names.push_back(name.string()); });
#else
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
#endif
    // Sorted so that results do not depend on the order in which the file system lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path deepFolder(const std::filesystem::path& directory)
{
    std::filesystem::path folder = directory / "Local Folders";
    // Each step adds 41 characters: a separator plus "Archives of 2010 and the year before.sbd".
    // The loop stops once the path passes 300 characters, so the result ends between 301 and 341,
    // beyond the 260-character limit.
    for (int year = 2010; folder.native().size() <= 300; ++year)
        folder /= "Archives of " + std::to_string(year) + " and the year before.sbd";
    std::filesystem::create_directories(folder);
    return folder;
}
