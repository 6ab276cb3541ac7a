#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <spdlog/fmt/fmt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <random>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Aside names are tried in order; this many taken means something else is wrong.
constexpr int kMaxAsideNames = 1000;

// Never replaces an existing file, so an earlier aside copy survives.
int MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) return errno;
    return 0;
}

// Temporary files are the file's name, this mark and a random suffix.
constexpr std::string_view kTemporaryMark = ".tmp-";
// Names already taken are tried again; this many in a row means something else is wrong.
constexpr int kTemporaryAttempts = 16;

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The names only need to differ, not to be guessed: one generator for the
// process, seeded once, costs nothing per write where a random device would.
std::uint64_t TemporarySuffix() {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    return generator();
}

// A fresh file beside `file` that nobody else has open: a name that is taken,
// even by a link planted there, is never opened, so no link can redirect the
// write. Returns the descriptor, or -1 with errno set.
int CreateTemporary(const fs::path& file, fs::path& temporary) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::uint64_t suffix = TemporarySuffix();
        temporary = file;
        temporary += fmt::format("{}{:016x}", kTemporaryMark, suffix);
        int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether `name` is a temporary as CreateTemporary names them, of a file
// whose name starts with `of`.
bool IsTemporary(std::string_view name, std::string_view of) {
    constexpr std::size_t kSuffix = 16;
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0 || !name.starts_with(of) ||
        name.size() != mark + kTemporaryMark.size() + kSuffix)
        return false;
    const std::string_view suffix = name.substr(mark + kTemporaryMark.size());
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Writers killed between creating and renaming leave their temporaries behind.
void RemoveTemporaries(const fs::path& folder, std::string_view of) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Unlinking removes a link itself, never what it points at.
        if (IsTemporary(it->path().filename().string(), of)) ::unlink(it->path().c_str());
    }
}

}  // namespace

void RemoveStaleTemporaries(const fs::path& file) {
    RemoveTemporaries(FolderOf(file), file.filename().string() + std::string(kTemporaryMark));
}

void RemoveStaleTemporariesIn(const fs::path& folder) { RemoveTemporaries(folder, {}); }

// Temporary file, write, sync, rename over the file, sync the folder: at every
// moment the file's name points at a complete document.
std::optional<WriteFailure> WriteFileAtomically(const fs::path& file, std::string_view content) {
    fs::path temporary;
    FileDescriptor fd(CreateTemporary(file, temporary));
    if (!fd.Valid()) return WriteFailure{"create temporary file", errno};

    auto failed = [&](WriteFailure failure) {
        ::unlink(temporary.c_str());
        return failure;
    };
    if (int error = fd.WriteAll(content)) {
        fd.Close();
        return failed({"write temporary file", error});
    }
    if (int error = fd.Sync()) {
        fd.Close();
        return failed({"sync temporary file", error});
    }
    if (int error = fd.Close()) return failed({"close temporary file", error});
    if (::rename(temporary.c_str(), file.c_str()) != 0) return failed({"replace file", errno});

    FileDescriptor folderFd(::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Valid()) ::fsync(folderFd.Get());
    return std::nullopt;
}

MovedAside MoveAside(const fs::path& file, std::string_view mark) {
    int lastError = 0;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        fs::path aside = file;
        aside += '.';
        aside += mark;
        aside += '-';
        aside += std::to_string(n);
        lastError = MoveWithoutReplacing(file, aside);
        if (lastError == 0) return {aside, 0};
        if (lastError != EEXIST) break;
    }
    return {std::nullopt, lastError};
}

bool IsLeftBeside(std::string_view candidate, std::string_view fileName) {
    if (!candidate.starts_with(fileName)) return false;
    const std::string_view rest = candidate.substr(fileName.size());
    if (rest.starts_with(kTemporaryMark)) return true;
    // ".<mark>-N", as MoveAside names it.
    const auto dash = rest.rfind('-');
    if (!rest.starts_with('.') || dash == std::string_view::npos || dash < 2 ||
        dash + 1 == rest.size())
        return false;
    const std::string_view mark = rest.substr(1, dash - 1), number = rest.substr(dash + 1);
    return std::all_of(mark.begin(), mark.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace platform
