#include "platform/desktop/CoalescedWalVfs.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

namespace platform {

namespace {

constexpr int kFrameHeader = 24;
// A transaction bigger than this (a spilled cache) is written in parts: the
// default layer writes no more than 128 KiB at once.
constexpr std::size_t kMostHeld = 64 * 1024;

struct File {
    sqlite3_file base;  // first, as SQLite sees it
    sqlite3_file* real = nullptr;
    bool wal = false;
    // Bytes to write at `heldAt`, one run with no gaps.
    std::string held;
    sqlite3_int64 heldAt = 0;
    // Where the last write ended; none yet.
    sqlite3_int64 lastEnd = -1;
    // The last write was the header of a commit frame: its page ends the commit.
    bool commitPageNext = false;
};

constexpr std::size_t kRealAt = (sizeof(File) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_vfs* base = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods;

File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
const sqlite3_io_methods& Real(File& file) { return *file.real->pMethods; }

int Flush(File& file) {
    if (file.held.empty()) return SQLITE_OK;
    const int written = Real(file).xWrite(file.real, file.held.data(),
                                          static_cast<int>(file.held.size()), file.heldAt);
    file.held.clear();
    return written;
}

// A frame's header names the database's size after the commit it ends, and 0 otherwise.
bool IsCommitFrameHeader(const void* data, int amount) {
    if (amount != kFrameHeader) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int Write(sqlite3_file* handle, const void* data, int amount, sqlite3_int64 offset) {
    File& file = Of(handle);
    if (!file.wal) return Real(file).xWrite(file.real, data, amount, offset);
    // Only the frames added one after another are held: a page written again
    // in its place, or the headers written again with new checksums, go at
    // once, so that a commit ends with every write it made.
    const bool follows = offset == file.lastEnd;
    file.lastEnd = offset + amount;
    if (!follows || file.held.size() + static_cast<std::size_t>(amount) > kMostHeld) {
        if (const int flushed = Flush(file); flushed != SQLITE_OK) return flushed;
    }
    if (!follows) {
        // A commit frame's header may be such a write (the first commit on a
        // journal an earlier process left, the first after rewritten
        // checksums): its page, which follows, still ends the commit.
        file.commitPageNext = IsCommitFrameHeader(data, amount);
        return Real(file).xWrite(file.real, data, amount, offset);
    }
    if (file.held.empty()) file.heldAt = offset;
    file.held.append(static_cast<const char*>(data), static_cast<std::size_t>(amount));
    const bool endsCommit = file.commitPageNext;
    file.commitPageNext = IsCommitFrameHeader(data, amount);
    return endsCommit ? Flush(file) : SQLITE_OK;
}

// What reads or looks at the journal sees every write before it.
int FlushWal(File& file) { return file.wal ? Flush(file) : SQLITE_OK; }

int Close(sqlite3_file* handle) {
    File& file = Of(handle);
    const int flushed = FlushWal(file);
    const int closed = Real(file).xClose(file.real);
    file.~File();
    return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* handle, void* data, int amount, sqlite3_int64 offset) {
    File& file = Of(handle);
    if (const int flushed = FlushWal(file); flushed != SQLITE_OK) return flushed;
    return Real(file).xRead(file.real, data, amount, offset);
}

int Truncate(sqlite3_file* handle, sqlite3_int64 size) {
    File& file = Of(handle);
    if (const int flushed = FlushWal(file); flushed != SQLITE_OK) return flushed;
    return Real(file).xTruncate(file.real, size);
}

int Sync(sqlite3_file* handle, int flags) {
    File& file = Of(handle);
    if (const int flushed = FlushWal(file); flushed != SQLITE_OK) return flushed;
    return Real(file).xSync(file.real, flags);
}

int FileSize(sqlite3_file* handle, sqlite3_int64* size) {
    File& file = Of(handle);
    if (const int flushed = FlushWal(file); flushed != SQLITE_OK) return flushed;
    return Real(file).xFileSize(file.real, size);
}

int FileControl(sqlite3_file* handle, int op, void* argument) {
    File& file = Of(handle);
    if (const int flushed = FlushWal(file); flushed != SQLITE_OK) return flushed;
    return Real(file).xFileControl(file.real, op, argument);
}

int Fetch(sqlite3_file* handle, sqlite3_int64 offset, int amount, void** pages) {
    File& file = Of(handle);
    if (const int flushed = FlushWal(file); flushed != SQLITE_OK) return flushed;
    return Real(file).xFetch(file.real, offset, amount, pages);
}

int Lock(sqlite3_file* handle, int level) { return Real(Of(handle)).xLock(Of(handle).real, level); }
int Unlock(sqlite3_file* handle, int level) {
    return Real(Of(handle)).xUnlock(Of(handle).real, level);
}
int CheckReservedLock(sqlite3_file* handle, int* out) {
    return Real(Of(handle)).xCheckReservedLock(Of(handle).real, out);
}
int SectorSize(sqlite3_file* handle) { return Real(Of(handle)).xSectorSize(Of(handle).real); }
int DeviceCharacteristics(sqlite3_file* handle) {
    return Real(Of(handle)).xDeviceCharacteristics(Of(handle).real);
}
int ShmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** memory) {
    return Real(Of(handle)).xShmMap(Of(handle).real, region, size, extend, memory);
}
int ShmLock(sqlite3_file* handle, int offset, int n, int flags) {
    return Real(Of(handle)).xShmLock(Of(handle).real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* handle) { Real(Of(handle)).xShmBarrier(Of(handle).real); }
int ShmUnmap(sqlite3_file* handle, int deleteFlag) {
    return Real(Of(handle)).xShmUnmap(Of(handle).real, deleteFlag);
}
int Unfetch(sqlite3_file* handle, sqlite3_int64 offset, void* page) {
    return Real(Of(handle)).xUnfetch(Of(handle).real, offset, page);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* handle, int flags, int* outFlags) {
    File* file = new (handle) File;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + kRealAt);
    file->wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int opened = base->xOpen(base, name, file->real, flags, outFlags);
    if (opened != SQLITE_OK || !file->real->pMethods) {
        // SQLite closes nothing that did not open.
        file->~File();
        handle->pMethods = nullptr;
        return opened != SQLITE_OK ? opened : SQLITE_CANTOPEN;
    }
    handle->pMethods = &methods;
    return SQLITE_OK;
}

sqlite3_vfs* Register() {
    // The layer speaks the third version of the file methods, as the unix files do.
    base = sqlite3_vfs_find(nullptr);
    if (!base || std::strncmp(base->zName, "unix", 4) != 0) return nullptr;
    methods = sqlite3_io_methods{
        3,
        Close,
        Read,
        Write,
        Truncate,
        Sync,
        FileSize,
        Lock,
        Unlock,
        CheckReservedLock,
        FileControl,
        SectorSize,
        DeviceCharacteristics,
        ShmMap,
        ShmLock,
        ShmBarrier,
        ShmUnmap,
        Fetch,
        Unfetch,
    };
    layer = *base;
    layer.pNext = nullptr;
    layer.zName = "nearmiss-coalesced-wal";
    layer.szOsFile = static_cast<int>(kRealAt) + base->szOsFile;
    layer.xOpen = Open;
    return sqlite3_vfs_register(&layer, 0) == SQLITE_OK ? &layer : nullptr;
}

}  // namespace

const char* CoalescedWalVfs() {
    static sqlite3_vfs* const registered = Register();
    return registered ? registered->zName : nullptr;
}

}  // namespace platform
