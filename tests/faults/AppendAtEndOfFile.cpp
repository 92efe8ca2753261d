// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the driver: the first time a read() of the file named by QUILLMERE_APPEND_TO
// reaches its end, the bytes of QUILLMERE_APPEND_TEXT are appended to that file, as a mail
// delivery agent appending between the line count and the pass would.

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool appended = false;

bool isTheFile(int fd, const char* path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

void append(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || ::write(fd, text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text)))
        std::abort(); // the test would prove nothing
    ::close(fd);
}

} // namespace

extern "C" ssize_t read(int fd, void* into, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto realRead = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    const ssize_t got = realRead(fd, into, size);
    const char* const path = std::getenv("QUILLMERE_APPEND_TO");
    const char* const text = std::getenv("QUILLMERE_APPEND_TEXT");
    if (got == 0 && size > 0 && !appended && path != nullptr && text != nullptr && isTheFile(fd, path)) {
        appended = true;
        append(path, text);
    }
    return got;
}
