// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImportPatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

/// A slow disk for the mailbox code linked into this program: its own ReadFile, WriteFile and
/// FlushFileBuffers on disk files go through stand-ins while this lives, on whatever thread
/// calls them. Reads take `readPerMiB` for each MiB they read; a sync takes the bytes written
/// since the file's last sync at `syncBytesPerSecond` (0: at once). One read can be made to
/// stall, as a disk spinning up or a network file system whose server pauses does.
class SlowDisk {
public:
    using Duration = std::chrono::microseconds;

    explicit SlowDisk(Duration readPerMiB = Duration(0), unsigned long long syncBytesPerSecond = 0);
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    /// The next read of a disk file, on any thread, takes that much longer.
    void stallNextRead(std::chrono::milliseconds stall);
    /// Waits up to `bound` for the stalled read to begin; true once it has.
    bool waitForStall(std::chrono::milliseconds bound);

    std::atomic<long long> longestSyncMs{0};

private:
    static BOOL WINAPI slowRead(HANDLE file, LPVOID into, DWORD size, LPDWORD got, LPOVERLAPPED overlapped);
    static BOOL WINAPI countedWrite(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD wrote, LPOVERLAPPED overlapped);
    static BOOL WINAPI slowFlush(HANDLE file);
    /// The stall armed for this read, or zero; disarms it.
    std::chrono::milliseconds takeStall();

    static SlowDisk* disk;
    Duration readPerMiB_;
    unsigned long long syncBytesPerSecond_;
    ImportPatch read_;
    ImportPatch write_;
    ImportPatch flush_;
    std::mutex mutex_;
    std::condition_variable stallBegan_;
    std::chrono::milliseconds armedStall_{0};
    bool stalling_ = false;
    std::map<HANDLE, unsigned long long> unsynced_;
};
