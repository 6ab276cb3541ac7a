#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// What one run of the browser left behind.
struct ChromiumRun {
    std::string error;  // why it did not run to its end in time; empty when it did
    int status = -1;    // its exit status
    std::string out;
    std::string err;
};

// Debian's chromium, headless and with no network, on one local page, in a
// profile folder of its own; killed with every process it started once the
// timeout passes. A missing browser is an error, not a reason to skip.
ChromiumRun RunHeadlessChromium(const std::vector<std::string>& arguments,
                                const std::filesystem::path& page,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The page's DOM after rendering, on standard output.
ChromiumRun DumpDom(const std::filesystem::path& page);

// The page drawn at the window's size into a PNG file.
ChromiumRun Screenshot(const std::filesystem::path& page, const std::filesystem::path& png,
                       int width, int height);

// The width and height a PNG's header gives; zero for what is no PNG.
struct PngSize {
    int width = 0;
    int height = 0;
};
PngSize ReadPngSize(const std::string& bytes);

}  // namespace testing_support
