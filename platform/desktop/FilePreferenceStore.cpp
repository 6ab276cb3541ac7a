/*
 * Keeps preferences in memory and mirrors them to one file. The constructor loads the file once;
 * after that reads are served from memory, and a change only marks the store dirty. Tick, Flush
 * and the destructor then lead to Write, which replaces the whole file. Two flags steer this:
 * dirty_ says that memory is ahead of the file, and persistent_, once false, stays false and turns
 * every write into a no-op, so a file that could not be read or moved is not overwritten.
 */
#include "platform/desktop/FilePreferenceStore.h"

#include "platform/AtomicFile.h"
#include "platform/QuotePath.h"
#include "platform/desktop/PreferenceDocument.h"

#include <fcntl.h>
#include <spdlog/fmt/fmt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Bad entries logged one by one; the rest are counted in one line.
constexpr std::size_t kMaxLoggedBadEntries = 20;

// Copies the text at once, since strerror may reuse its buffer on a later call.
std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

// The persistent_ initialiser reads the member options_, not the moved-from parameter. This relies
// on options_ being declared before persistent_ in the class.
FilePreferenceStore::FilePreferenceStore(fs::path file, std::shared_ptr<spdlog::logger> logger,
                                         Options options)
    : file_(std::move(file)),
      logger_(std::move(logger)),
      options_(std::move(options)),
      persistent_(!options_.folder || options_.folder->Writable()) {
    if (!persistent_) {
        logger_->warn(
            "preferences file {} is only read: its data folder is not writable; changes last "
            "for this run only",
            QuotePath(file_));
    }
    // Must come after persistent_ is set, because the handling of a corrupt file asks it whether
    // the file may be moved.
    Load();
    // A data folder's owner has swept the whole folder.
    if (!options_.folder) RemoveStaleTemporaries(file_);
}

FilePreferenceStore::~FilePreferenceStore() {
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; the failure was already logged where possible.
    }
}

int FilePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    return values_.GetInt(key, defaultValue);
}

void FilePreferenceStore::SetInt(std::string_view key, int value) {
    // Setting the value already held leaves the store clean and so costs no disk write.
    if (values_.FindInt(key) == value) return;
    values_.SetInt(key, value);
    dirty_ = true;
}

std::string FilePreferenceStore::GetString(std::string_view key,
                                           std::string_view defaultValue) const {
    return values_.GetString(key, defaultValue);
}

void FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
    // When no string is found the pointer is null and the call counts as a change, even if the new
    // value is empty.
    if (const std::string* current = values_.FindString(key); current && *current == value) return;
    values_.SetString(key, value);
    dirty_ = true;
}

bool FilePreferenceStore::HasKey(std::string_view key) const { return values_.HasKey(key); }

void FilePreferenceStore::DeleteKey(std::string_view key) {
    if (!values_.HasKey(key)) return;
    values_.DeleteKey(key);
    dirty_ = true;
}

// The time is noted even when nothing changed, because Write stamps lastWrite_ from it and Flush
// brings no time of its own. With an interval of 1.0 and a write at 5.0, a change is held back at
// 5.9 (0.9 passed) and written at 6.0. Before the first write there is nothing to wait for.
void FilePreferenceStore::Tick(double realSeconds) {
    now_ = realSeconds;
    if (!dirty_) return;
    if (lastWrite_ && now_ - *lastWrite_ < options_.writeInterval) return;
    Write();
}

// Ignores the interval, but the write still restarts it from the time of the last Tick.
void FilePreferenceStore::Flush() {
    if (dirty_) Write();
}

bool FilePreferenceStore::Dirty() const { return dirty_; }
bool FilePreferenceStore::Persistent() const { return persistent_; }
const fs::path& FilePreferenceStore::Path() const { return file_; }

void FilePreferenceStore::Load() {
    std::error_code error;
    fs::file_status status = fs::status(file_, error);
    // Tested before the error code, because a missing file may set that too, and a first run must
    // not end up memory-only.
    if (status.type() == fs::file_type::not_found) {
        logger_->info("no preferences file at {}; starting from defaults", QuotePath(file_));
        return;
    }
    if (error || !fs::is_regular_file(status)) {
        // The file may hold good data that just cannot be reached now, so writing is turned off
        // for the life of the store.
        persistent_ = false;
        logger_->error(
            "preferences file {} cannot be read ({}); running in memory and leaving it untouched",
            QuotePath(file_), error ? error.message() : std::string("not a regular file"));
        return;
    }

    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a failed open as well as a failed read. An empty file passes: inserting no
    // characters marks the text stream as failed, not this one, so the parser gets an empty text.
    if (!in || in.bad()) {
        persistent_ = false;
        logger_->error(
            "preferences file {} cannot be read; running in memory and leaving it untouched",
            QuotePath(file_));
        return;
    }

    auto parsed = ParsePreferenceDocument(text.str());
    // A string in the result is the reason why the document as a whole is unusable; single bad
    // entries come with the parsed document instead.
    if (auto* reason = std::get_if<std::string>(&parsed)) {
        SetAsideCorruptFile(*reason, "from defaults");
        return;
    }
    auto& document = std::get<PreferenceDocument>(parsed);
    const auto& bad = document.badEntries;
    // With 25 bad entries, 20 get a line each and the line below reports 5 more.
    for (std::size_t i = 0; i < bad.size() && i < kMaxLoggedBadEntries; ++i)
        logger_->error("preferences file {}: {}; left out", QuotePath(file_), bad[i]);
    if (bad.size() > kMaxLoggedBadEntries) {
        logger_->error("preferences file {}: {} more bad entries left out", QuotePath(file_),
                       bad.size() - kMaxLoggedBadEntries);
    }
    // The document's maps are moved from here, so the count is taken from values_ afterwards.
    values_ = MemoryPreferenceStore(std::move(document.ints), std::move(document.strings));
    const std::size_t loaded = values_.Ints().size() + values_.Strings().size();
    if (!bad.empty()) {
        // Once the file is aside, only a write keeps the good entries for the next run.
        dirty_ = true;
        SetAsideCorruptFile(
            fmt::format("{} bad {}", bad.size(), bad.size() == 1 ? "entry" : "entries"),
            fmt::format("with the {} good entries", loaded));
        return;
    }
    logger_->debug("loaded {} preferences from {}", loaded, QuotePath(file_));
}

// The file may be the only copy of a player's progress: it is moved, never
// written over, and when it cannot be moved it is left alone.
void FilePreferenceStore::SetAsideCorruptFile(std::string_view reason, std::string_view start) {
    // Reached with persistent_ already false only when the data folder is not writable, as Load's
    // other failures return earlier.
    if (!persistent_) {
        logger_->error(
            "preferences file {} is corrupt ({}); running in memory {} and leaving it where it is",
            QuotePath(file_), reason, start);
        return;
    }
    const MovedAside moved = MoveAside(file_, "corrupt");
    if (moved.to) {
        logger_->error("preferences file {} is corrupt ({}); moved it to {}, starting {}",
                       QuotePath(file_), reason, QuotePath(*moved.to), start);
        return;
    }
    // The corrupt file still has its place, so the next write would replace it; turning writes off
    // prevents that.
    persistent_ = false;
    logger_->error(
        "preferences file {} is corrupt ({}) and cannot be moved aside ({}); running in memory "
        "{} and leaving the file untouched",
        QuotePath(file_), reason, ErrorText(moved.error), start);
}

void FilePreferenceStore::Write() {
    if (!persistent_) return;
    // Stamped before the attempt, so a failed write also waits a full interval before Tick retries
    // it, instead of hitting the disk every frame. dirty_ stays true until a write succeeds.
    lastWrite_ = now_;
    if (auto failure = WriteFileAtomically(file_, SerialisePreferenceDocument(values_))) {
        // The kind joins step and error number, so the same failure repeated every second is
        // logged once, while another error at the same step is logged too.
        LogFailureOnce(
            failure->step + ":" + std::to_string(failure->error),
            fmt::format("cannot write preferences to {} ({}: {}); values kept in memory, "
                        "will try again",
                        QuotePath(file_), failure->step, ErrorText(failure->error)));
        return;
    }
    dirty_ = false;
    // Forgetting the kinds after a success lets a later failure of the same kind be logged again.
    if (!loggedFailures_.empty()) {
        loggedFailures_.clear();
        logger_->info("preferences written to {} again", QuotePath(file_));
    }
}

void FilePreferenceStore::LogFailureOnce(const std::string& kind, const std::string& message) {
    // The second member of insert's result is true only when the kind was not yet in the set.
    if (loggedFailures_.insert(kind).second) logger_->error("{}", message);
}

}  // namespace platform
