/*
 * Gives each test a throwaway folder whose lifetime is that of a `TempDir` object, plus whole-file
 * read and write helpers that keep bytes exactly as they are.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nearmiss-XXXXXX").string();
    // `mkdtemp` overwrites the six X characters in place, so `pattern` must be writable and holds
    // the real name only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The `error_code` overloads keep filesystem failures from throwing out of the destructor.
    std::error_code error;
    // Tests lock folders; open them again so everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The iterator enters a folder on the next increment, so its permissions must be widened
        // before that.
        if (it->is_directory(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(path_, error);
}

const std::filesystem::path& TempDir::Path() const { return path_; }

std::filesystem::path TempDir::operator/(std::string_view name) const { return path_ / name; }

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened inserts nothing, so the result is an empty string.
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace testing_support
