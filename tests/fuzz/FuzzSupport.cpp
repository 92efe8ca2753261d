// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

std::filesystem::path scratchDirectory()
{
    // /dev/shm is preferred when present, as tmpfs keeps the per-input writes off disk; otherwise
    // the system temporary directory is used.
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string name = (base / "quillmere-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    // The directory is static so that the capture-free atexit lambda can name it. Only
    // writeMailbox's static initializer calls this function, so both happen once per process.
    static const std::filesystem::path directory = name;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    });
    return directory;
}

} // namespace

void require(bool condition, const char* invariant)
{
    if (condition)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}

const std::filesystem::path& writeMailbox(std::string_view bytes)
{
    // A single file is reused for every input; trunc drops the previous input's bytes each time.
    static const std::filesystem::path file = scratchDirectory() / "Inbox";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The check comes after close so that a failure while flushing at close also ends the run.
    require(out.good(), "the input can be written as a file");
    return file;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened aborts the run rather than reading back as empty.
    require(in.good(), "the mailbox can be read back");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
