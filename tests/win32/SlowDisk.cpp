// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlowDisk.h"

#include <thread>

namespace {

// Only disk files are slowed; pipes, consoles and other handle types pass at full speed.
bool onDisk(HANDLE file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

} // namespace

// The hooks have the API's plain signatures and no instance, so they reach the live SlowDisk
// through this; a later one replaces it.
SlowDisk* SlowDisk::disk = nullptr;

SlowDisk::SlowDisk(Duration readPerMiB, unsigned long long syncBytesPerSecond)
    : readPerMiB_(readPerMiB), syncBytesPerSecond_(syncBytesPerSecond),
      read_("KERNEL32.dll", "ReadFile", reinterpret_cast<void*>(&slowRead)),
      write_("KERNEL32.dll", "WriteFile", reinterpret_cast<void*>(&countedWrite)),
      flush_("KERNEL32.dll", "FlushFileBuffers", reinterpret_cast<void*>(&slowFlush))
{
    disk = this;
}

SlowDisk::~SlowDisk()
{
    disk = nullptr;
}

void SlowDisk::stallNextRead(std::chrono::milliseconds stall)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    armedStall_ = stall;
    // Cleared so waitForStall waits for this stall, not one already reported.
    stalling_ = false;
}

bool SlowDisk::waitForStall(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The result is the predicate's, so with a bound of 0 it only reports whether the stall has
    // begun.
    return stallBegan_.wait_for(lock, bound, [&] { return stalling_; });
}

std::chrono::milliseconds SlowDisk::takeStall()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::chrono::milliseconds stall = armedStall_;
    // Reset under the lock, so only the first read after arming takes the stall, even with several
    // threads reading.
    armedStall_ = std::chrono::milliseconds(0);
    if (stall.count() > 0) {
        stalling_ = true;
        stallBegan_.notify_all();
    }
    return stall;
}

BOOL WINAPI SlowDisk::slowRead(HANDLE file, LPVOID into, DWORD size, LPDWORD got, LPOVERLAPPED overlapped)
{
    if (onDisk(file))
        std::this_thread::sleep_for(disk->takeStall());
    const BOOL done = disk->read_.original<decltype(&ReadFile)>()(file, into, size, got, overlapped);
    if (done && got != nullptr && onDisk(file))
        std::this_thread::sleep_for(disk->readPerMiB_ * static_cast<long long>(*got) / (1 << 20));
    return done;
}

BOOL WINAPI SlowDisk::countedWrite(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD wrote, LPOVERLAPPED overlapped)
{
    const BOOL done = disk->write_.original<decltype(&WriteFile)>()(file, bytes, size, wrote, overlapped);
    if (done && wrote != nullptr) {
        const std::lock_guard<std::mutex> lock(disk->mutex_);
        // Bytes written are summed per handle until that handle's next flush.
        disk->unsynced_[file] += *wrote;
    }
    return done;
}

BOOL WINAPI SlowDisk::slowFlush(HANDLE file)
{
    unsigned long long bytes = 0;
    {
        const std::lock_guard<std::mutex> lock(disk->mutex_);
        bytes = disk->unsynced_[file];
        // Erased so the next sync counts only later writes; a handle never written gives 0.
        disk->unsynced_.erase(file);
    }
    if (disk->syncBytesPerSecond_ > 0) {
        // E.g. 100,000,000 bytes at 20,000,000 per second sleep 5,000 ms, before the real flush.
        const auto took = std::chrono::milliseconds(static_cast<long long>(bytes * 1000 / disk->syncBytesPerSecond_));
        std::this_thread::sleep_for(took);
        if (took.count() > disk->longestSyncMs)
            disk->longestSyncMs = took.count();
    }
    return disk->flush_.original<decltype(&FlushFileBuffers)>()(file);
}
