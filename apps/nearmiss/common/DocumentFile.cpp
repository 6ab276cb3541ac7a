/*
 * Reads a whole document from a named file or the caller's stream into a string, up to a fixed
 * size. Both sources share one bounded read, and a failure returns none with a message that names
 * the source.
 */
#include "apps/nearmiss/common/DocumentFile.h"

#include "engine/Quote.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace cli {

using engine::Quote;

std::string SourceName(const std::string& file) {
    return file == "-" ? "standard input" : Quote(file);
}

// At most kMaxDocumentBytes, so that a huge file or an endless one (/dev/zero)
// is refused rather than read.
std::optional<std::string> ReadDocumentFile(const std::string& file, std::istream& in,
                                            std::string& error) {
    std::ifstream stream;
    std::istream* source = &in;
    if (file != "-") {
        std::error_code ignored;
        // On Linux a directory can open for reading and fail only at the read, so it is caught
        // here. A failure of this check is ignored, leaving the open to report the problem.
        if (std::filesystem::is_directory(file, ignored)) {
            error = "cannot read " + Quote(file) + ": it is a directory";
            return std::nullopt;
        }
        stream.open(file, std::ios::binary);
        if (!stream) {
            error = "cannot read " + Quote(file) + ": " + std::strerror(errno);
            return std::nullopt;
        }
        source = &stream;
    }
    // One byte above the limit tells a full document from an oversized one: 1048576 bytes are
    // accepted, and a 1048577th means there is more.
    std::string text(kMaxDocumentBytes + 1, '\0');
    source->read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(source->gcount()));
    // A short document sets eofbit and failbit in the normal course, so only badbit counts as a
    // failed read.
    if (source->bad()) {
        error = "cannot read " + SourceName(file);
        return std::nullopt;
    }
    if (text.size() > kMaxDocumentBytes) {
        error = SourceName(file) + " holds more than " + std::to_string(kMaxDocumentBytes) +
                " bytes, far more than any settings document; it is not read";
        return std::nullopt;
    }
    return text;
}

}  // namespace cli
