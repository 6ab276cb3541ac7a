#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Which step of a file's replacement failed, and the system's errno.
struct WriteFailure {
    std::string step;
    int error = 0;
};

// Replaces the file's content through a fresh temporary beside it (created
// exclusively, never through a link), synced and renamed over the file: at
// every moment the name points at a complete file.
std::optional<WriteFailure> WriteFileAtomically(const std::filesystem::path& file,
                                                std::string_view content);

// Moves the file to the first free name "<file>.<mark>-N" (N from 1), never
// replacing another file: the new name, or the errno when it cannot be moved.
struct MovedAside {
    std::optional<std::filesystem::path> to;
    int error = 0;
};
MovedAside MoveAside(const std::filesystem::path& file, std::string_view mark);

// Removes the temporaries that writers of `file` killed mid-write left behind.
void RemoveStaleTemporaries(const std::filesystem::path& file);
// The same for every file in `folder`, which only its owner may do: a
// writer at work elsewhere would lose its temporary.
void RemoveStaleTemporariesIn(const std::filesystem::path& folder);

// Whether `candidate` is a name left beside the file `fileName` by the two
// helpers above: a temporary of a write, or a copy moved aside.
bool IsLeftBeside(std::string_view candidate, std::string_view fileName);

}  // namespace platform
