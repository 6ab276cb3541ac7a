/*
 * Keeps preferences in a map that is read from a text file once, at construction, and written back
 * by Save. Getters and setters touch memory only, and a change sets dirty_, which lets Save skip
 * needless writes. A setter returns silently when its check refuses the key or the text, so a
 * caller can notice that only by reading back.
 */
#include "LinePreferenceStore.h"

#include <fstream>
#include <stdexcept>

namespace {
bool Representable(std::string_view key) {
    return !key.empty() && key.find_first_of(" \n") == std::string_view::npos;
}
}  // namespace

LinePreferenceStore::LinePreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    std::ifstream in(file_);
    std::string kind, key;
    // For "s title Near Miss", kind is s, key is title and getline takes the rest, so a text may
    // contain spaces. A missing file ends the loop at once and leaves the store empty.
    while (in >> kind >> key) {
        in.get();  // the space before the value
        std::string value;
        std::getline(in, value);
        // A line of another kind is skipped, and is gone from the file after the next write.
        if (kind == "i") {
            try {
                values_[key] = std::stoi(value);
            } catch (const std::exception&) {
                // A damaged line loses its key, not the file.
            }
        } else if (kind == "s") {
            values_[key] = value;
        }
    }
}

int LinePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    // A key last set as text yields the default here; nothing is converted.
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

void LinePreferenceStore::SetInt(std::string_view key, int value) {
    if (!Representable(key)) return;
    values_[std::string(key)] = value;
    dirty_ = true;
}

std::string LinePreferenceStore::GetString(std::string_view key,
                                           std::string_view defaultValue) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(defaultValue);
}

void LinePreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!Representable(key) || value.find('\n') != std::string_view::npos) return;
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

bool LinePreferenceStore::HasKey(std::string_view key) const { return values_.contains(key); }

void LinePreferenceStore::DeleteKey(std::string_view key) {
    auto found = values_.find(key);
    if (found == values_.end()) return;
    values_.erase(found);
    dirty_ = true;
}

bool LinePreferenceStore::Save() {
    if (!dirty_) return true;
    // Written beside and renamed over, so a crash leaves the old file or the new one.
    std::filesystem::path next = file_;
    next += ".new";
    {
        // The block ends before the rename, so the stream is closed by then.
        std::ofstream out(next, std::ios::trunc);
        for (const auto& [key, value] : values_) {
            if (const int* number = std::get_if<int>(&value))
                out << "i " << key << ' ' << *number << '\n';
            else
                out << "s " << key << ' ' << std::get<std::string>(value) << '\n';
        }
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(next, file_, error);
    if (error) return false;
    // Cleared only after the rename succeeded, so a failed Save is tried again on the next call.
    dirty_ = false;
    return true;
}
