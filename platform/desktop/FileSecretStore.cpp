/*
 * Hands out a named secret from a file in the data folder and makes a random one when the file
 * does not exist. Secret tries to open the file and passes the descriptor to Read, which vets it
 * before using its content. If the file is missing, Generate creates it exclusively, and losing
 * that race to another writer sends Secret round once more to read the winner's file. Failures
 * yield no value rather than a weaker secret.
 */
#include "platform/desktop/FileSecretStore.h"

#include "engine/Quote.h"
#include "platform/FileDescriptor.h"
#include "platform/LowercaseHex.h"
#include "platform/QuotePath.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxSecretBytes = 4096;
// 32 bytes become 64 hexadecimal digits in the file.
constexpr std::size_t kGeneratedBytes = 32;

std::string ErrorText(int error) { return std::strerror(error); }

// 0 or the errno of the system's random source.
int FillRandom(std::span<unsigned char> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what is already filled.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        filled += static_cast<std::size_t>(got);
    }
    return 0;
}

}  // namespace

FileSecretStore::FileSecretStore(std::shared_ptr<const DataFolder> folder,
                                 std::shared_ptr<spdlog::logger> logger)
    : folder_(std::move(folder)), logger_(std::move(logger)) {}

std::optional<std::string> FileSecretStore::Secret(std::string_view name) {
    if (!folder_) {
        logger_->warn("no data folder, so no secret {}", engine::Quote(name));
        return std::nullopt;
    }
    const std::optional<fs::path> file = folder_->File(name);
    if (!file) return std::nullopt;
    // A second round reads the file another writer made while this one tried to.
    for (int round = 0; round < 2; ++round) {
        // Not blocking, so that a pipe planted under the name cannot hold the game.
        FileDescriptor fd(::open(file->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Read gets the open descriptor, so the file it examines is the one it reads, even if the
        // name is given to another file meanwhile.
        if (fd.Valid()) return Read(*file, fd);
        // Saved at once, because later calls such as logging may overwrite errno.
        const int error = errno;
        // With O_NOFOLLOW, open reports a symbolic link in the last part of the path as ELOOP.
        if (error == ELOOP) {
            logger_->error("secret file {} is a link; refused", QuotePath(*file));
            return std::nullopt;
        }
        // Only a missing file leads on to creating one; a file that exists but denies access is
        // never replaced.
        if (error != ENOENT) {
            logger_->error("secret file {} cannot be opened ({}); no secret", QuotePath(*file),
                           ErrorText(error));
            return std::nullopt;
        }
        const std::optional<fs::path> writable = folder_->WritableFile(name);
        if (!writable) {
            logger_->warn("no secret file {}, and the data folder is not writable; no secret",
                          QuotePath(*file));
            return std::nullopt;
        }
        bool taken = false;
        std::optional<std::string> made = Generate(*writable, taken);
        // taken stays false both for a finished secret and for a failure already logged, so either
        // is final. Only a name that appeared since the open above starts another round.
        if (!taken) return made;
    }
    logger_->error("secret file {} keeps changing; no secret", QuotePath(*file));
    return std::nullopt;
}

std::optional<std::string> FileSecretStore::Read(const fs::path& file, FileDescriptor& fd) {
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        logger_->error("secret file {} cannot be examined ({}); no secret", QuotePath(file),
                       ErrorText(errno));
        return std::nullopt;
    }
    // A pipe can get this far, since the non-blocking open succeeds on it, so the type is checked
    // before reading.
    if (!S_ISREG(status.st_mode)) {
        logger_->error("secret file {} is not a regular file; refused", QuotePath(file));
        return std::nullopt;
    }
    // Group or others may neither read it nor put a secret of their own in it.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // Mode 0640 leaves the group's read bit and lands here, while 0600 and 0400 pass. The mask
        // 07777 drops the file type bits from the printed mode.
        logger_->error(
            "secret file {} is open to other users (mode {:04o}); refused: only its owner may "
            "read and write it (0600)",
            QuotePath(file), status.st_mode & 07777);
        return std::nullopt;
    }
    std::string content;
    if (int error = fd.ReadUpTo(kMaxSecretBytes, content)) {
        logger_->error("secret file {} cannot be read ({}); no secret", QuotePath(file),
                       ErrorText(error));
        return std::nullopt;
    }
    // Compared before line breaks are stripped, so a trailing line break counts towards the limit.
    if (content.size() > kMaxSecretBytes) {
        logger_->error("secret file {} is longer than {} bytes; refused", QuotePath(file),
                       kMaxSecretBytes);
        return std::nullopt;
    }
    // An editor's last line break is not part of the secret.
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
        content.pop_back();
    // Tested after the stripping, so a file of nothing but line breaks is refused as well.
    if (content.empty()) {
        logger_->error("secret file {} is empty; no secret", QuotePath(file));
        return std::nullopt;
    }
    return content;
}

// Sets taken to true only when the name already exists; the caller must pass it in as false, since
// no other path writes true.
std::optional<std::string> FileSecretStore::Generate(const fs::path& file, bool& taken) {
    std::array<unsigned char, kGeneratedBytes> bytes{};
    // Drawn before the file is created, so a failing random source leaves no empty file behind.
    if (int error = FillRandom(bytes)) {
        logger_->error("no random bytes for a development secret in {} ({}); no secret",
                       QuotePath(file), ErrorText(error));
        return std::nullopt;
    }
    const std::string secret = LowercaseHex(bytes);
    // Exclusive and not through a link: a name that is already taken, by a
    // file or a planted link, is never written.
    FileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        const int error = errno;
        taken = error == EEXIST;
        if (!taken)
            logger_->error("secret file {} cannot be created ({}); no secret", QuotePath(file),
                           ErrorText(error));
        return std::nullopt;
    }
    // The mode given to open is reduced by the process's umask, so it is set again exactly. Each
    // later step runs only if those before it succeeded, and error keeps the first failure.
    int error = ::fchmod(fd.Get(), 0600) == 0 ? 0 : errno;
    if (!error) error = fd.WriteAll(secret);
    if (!error) error = fd.Sync();
    // Closed explicitly, because close can still report a write error that would otherwise be
    // lost.
    if (!error) error = fd.Close();
    // A half-written file must go: the next call would read it as the secret, and its name would
    // block a new attempt.
    if (error) {
        ::unlink(file.c_str());
        logger_->error("secret file {} cannot be written ({}); no secret", QuotePath(file),
                       ErrorText(error));
        return std::nullopt;
    }
    logger_->info(
        "made a development secret in {}: 32 random bytes as hexadecimal digits, for its owner "
        "only",
        QuotePath(file));
    // Hexadecimal digits contain no line breaks, so a later Read returns this same text.
    return secret;
}

}  // namespace platform
