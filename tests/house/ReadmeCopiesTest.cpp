/*
 * Compares the file copies shown in the README with the files themselves. CopiesIn collects each
 * marker with the fenced text after it, and StaleCopies turns every mismatch into one line of
 * text, so an empty list means all copies agree. One test runs this on the real README, the other
 * on a made-up one in a temporary folder.
 */
#include "support/FencedBlock.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::FencedBlockAt;
using testing_support::ReadFile;

// The README shows some files of the tree whole: a line `<!-- copy of PATH -->`
// and then a fenced block holding PATH's text, so what a reader copies is
// what the tests build and run.
struct Copy {
    std::string path;
    std::optional<std::string> text;  // none: no fenced block follows the marker
};

std::vector<Copy> CopiesIn(const std::string& readme) {
    // The newline belongs to the match, so the end of the match is the start of the next line,
    // where the fence is looked for.
    static const std::regex marker(R"re(<!-- copy of (\S+) -->\n)re");
    std::vector<Copy> copies;
    // The iterator and its matches point into readme, which therefore has to stay unchanged during
    // the loop.
    for (auto m = std::sregex_iterator(readme.begin(), readme.end(), marker);
         m != std::sregex_iterator(); ++m) {
        Copy copy{(*m)[1], std::nullopt};
        const auto block =
            FencedBlockAt(readme, static_cast<std::size_t>(m->position() + m->length()));
        if (block) copy.text = readme.substr(block->begin, block->end - block->begin);
        copies.push_back(std::move(copy));
    }
    return copies;
}

// "PATH: why" for each copy that is not its file's text.
std::vector<std::string> StaleCopies(const std::string& readme, const fs::path& root) {
    std::vector<std::string> stale;
    for (const Copy& copy : CopiesIn(readme)) {
        // The order matters: the text is dereferenced and the file read only once both are known
        // to exist, and each copy gets at most one complaint.
        if (!copy.text)
            stale.push_back(copy.path + ": no fenced block follows the marker");
        else if (!fs::is_regular_file(root / copy.path))
            stale.push_back(copy.path + ": no such file");
        else if (ReadFile(root / copy.path) != *copy.text)
            stale.push_back(copy.path + ": differs from the file");
    }
    return stale;
}

TEST(ReadmeCopiesTest, TheReadmeShowsTheMinimalHostAsItIs) {
    const std::string readme = ReadFile(fs::path(NEARMISS_SOURCE_DIR) / "README.md");
    std::vector<std::string> shown;
    for (const Copy& copy : CopiesIn(readme)) shown.push_back(copy.path);
    // The exact list is checked as well, since a README that lost its markers would have no stale
    // copies and pass the check below.
    EXPECT_THAT(shown, ElementsAre("examples/minimal-host/CMakeLists.txt",
                                   "examples/minimal-host/main.cpp"));
    EXPECT_THAT(StaleCopies(readme, NEARMISS_SOURCE_DIR), IsEmpty());
}

TEST(ReadmeCopiesTest, ACopyThatLeftItsFileIsFound) {
    testing_support::TempDir root;
    testing_support::WriteFile(root / "main.cpp", "int main() {}\n");
    // Five markers give four complaints. The first copy matches; the second differs; the third has
    // an empty block, which still counts as text, so its missing file is what gets reported; the
    // fourth has no fence and the fifth never closes its own.
    const std::string readme =
        "<!-- copy of main.cpp -->\n```cpp\nint main() {}\n```\n"
        "<!-- copy of main.cpp -->\n```cpp\nint main() { return 1; }\n```\n"
        "<!-- copy of gone.cpp -->\n```cpp\n```\n"
        "<!-- copy of main.cpp -->\nint main() {}\n"
        "<!-- copy of main.cpp -->\n```cpp\nint main() {}\n";
    EXPECT_THAT(StaleCopies(readme, root.Path()),
                ElementsAre("main.cpp: differs from the file", "gone.cpp: no such file",
                            "main.cpp: no fenced block follows the marker",
                            "main.cpp: no fenced block follows the marker"));
}

}  // namespace
