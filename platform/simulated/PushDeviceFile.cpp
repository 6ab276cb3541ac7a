/*
 * Keeps the simulated device's push permission and user id in a small JSON file.
 * ReadPushDeviceFile checks the file and returns either a device or a problem in words; Load turns
 * a problem into a log entry and a fresh start, moving the file aside if it can. Save writes the
 * same two members back, unless an earlier Load left an unusable file in place. Load therefore has
 * to come before the first Save.
 */
#include "platform/simulated/PushDeviceFile.h"

#include "engine/ParseJson.h"
#include "platform/AtomicFile.h"
#include "platform/JsonNumbers.h"
#include "platform/QuotePath.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The file holds a number and an id; anything longer is not one of ours.
constexpr std::uintmax_t kMostBytes = 4096;
// The service's ids are UUIDs; the id goes into an event's name.
constexpr std::size_t kMostIdLength = 64;

}  // namespace

ReadPushDevice ReadPushDeviceFile(const fs::path& file) {
    auto problem = [](std::string why) { return ReadPushDevice{std::nullopt, std::move(why)}; };
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // Neither device nor problem: Load takes this as a first run and logs nothing.
    if (status.type() == fs::file_type::not_found) return {};
    // Tested before opening, since opening a pipe could block. A failed status query ends here
    // too, as its type is not regular.
    if (!fs::is_regular_file(status)) return problem("is not a regular file");
    std::ifstream in(file, std::ios::binary);
    // One byte over the limit shows that a file is too long without asking its size: of 5000 bytes
    // 4097 are read, and the file is refused.
    std::string text(kMostBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A read that meets the end early sets both eof and fail, which is the normal case here. Fail
    // without eof means the file did not open or could not be read.
    if (in.bad() || (!in && !in.eof())) return problem("cannot be read");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMostBytes)
        return problem("is longer than " + std::to_string(kMostBytes) + " bytes");
    engine::ParsedJson parsed = engine::ParseJson(text);
    if (!parsed.document) return problem("is not JSON (" + parsed.errorWithoutText + ")");
    const nlohmann::json& document = *parsed.document;
    if (!document.is_object() || !document.contains("permission") || !document.contains("user_id"))
        return problem(R"(is not an object with "permission" and "user_id")");
    const nlohmann::json& permission = document["permission"];
    // The type is tested first, so that get<int> runs on a number that fits, and the range before
    // the cast to the enum below.
    if (!IsInt32(permission) || permission.get<int>() < 0 ||
        permission.get<int>() > static_cast<int>(PushPermission::Ephemeral))
        return problem(R"(holds a "permission" that is not one of the service's 0 to 4)");
    const nlohmann::json& userId = document["user_id"];
    // The size counts bytes, so a text with characters beyond ASCII reaches the limit sooner.
    if (!userId.is_string() || userId.get_ref<const std::string&>().size() > kMostIdLength)
        return problem(R"(holds a "user_id" that is no text of at most 64 characters)");
    return {
        PushDevice{static_cast<PushPermission>(permission.get<int>()), userId.get<std::string>()},
        {}};
}

PushDeviceFile::PushDeviceFile(std::shared_ptr<const DataFolder> folder,
                               std::shared_ptr<spdlog::logger> logger)
    : folder_(std::move(folder)), logger_(std::move(logger)) {}

std::optional<PushDevice> PushDeviceFile::Load() {
    const std::optional<fs::path> file = folder_->File(kName);
    if (!file) return std::nullopt;
    const std::optional<fs::path> writable = folder_->WritableFile(kName);
    // Leftover temporaries are cleared just where this run may write; otherwise they might belong
    // to the run that owns the folder.
    if (writable) RemoveStaleTemporaries(*writable);
    ReadPushDevice read = ReadPushDeviceFile(*file);
    // Covers a missing file as well, where the device is none.
    if (read.problem.empty()) return read.device;
    const MovedAside moved = writable ? MoveAside(*writable, "corrupt") : MovedAside{};
    if (moved.to) {
        logger_->error(
            "push device file {} {}; moved it to {}: the device starts as one never asked",
            QuotePath(*file), read.problem, QuotePath(*moved.to));
        return std::nullopt;
    }
    // From here on Save does nothing, so the file that could not be moved keeps its content.
    writable_ = false;
    logger_->error(
        "push device file {} {}; left where it is: the device starts as one never asked, for "
        "this run only",
        QuotePath(*file), read.problem);
    return std::nullopt;
}

void PushDeviceFile::Save(const PushDevice& device) {
    if (!writable_) return;
    // Another run owns the folder: this one's device lives in memory.
    const std::optional<fs::path> file = folder_->WritableFile(kName);
    if (!file) return;
    const nlohmann::json kept = {{"permission", static_cast<int>(device.permission)},
                                 {"user_id", device.userId}};
    // A failure leaves writable_ as it was, so the next Save tries again.
    if (auto failure = WriteFileAtomically(*file, kept.dump() + "\n")) {
        logger_->error(
            "push device file {} cannot be written ({}: {}); the next run starts from what it "
            "held before",
            QuotePath(*file), failure->step, std::strerror(failure->error));
    }
}

}  // namespace platform
