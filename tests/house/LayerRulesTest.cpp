/*
 * Scans source folders for quoted includes that point against the allowed direction between
 * layers. Violations goes through the rules, lists the sources of a rule's folder and matches
 * their include lines against the forbidden prefixes. One test expects no findings in the real
 * tree; the other plants known violations in a temporary tree to prove that the scan can find
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What each layer's files may not include: the arrows point one way, game
// code sees the ports of the platform, never an implementation, and the
// installed folders (engine, platform, game, sim) reach nothing that is not
// installed with them.
struct LayerRule {
    std::string folder;
    // Prefixes of the path as written between the quotes, so the closing slash matters: "game/"
    // does not match a folder whose name merely begins with game.
    std::vector<std::string> forbidden;
};

const std::vector<LayerRule> kRules = {
    {"engine", {"platform/", "game/", "sim/", "apps/", "server/", "bench/", "examples/"}},
    {"platform", {"game/", "sim/", "apps/", "server/", "bench/", "examples/"}},
    {"game",
     {"platform/desktop/", "platform/simulated/", "sim/", "apps/", "server/", "bench/",
      "examples/"}},
    {"sim", {"apps/", "server/", "bench/", "examples/"}},
    {"server", {"game/", "sim/", "apps/"}},
};

// "file: includes what" for every include that breaks a rule, in path order.
std::vector<std::string> Violations(const fs::path& root) {
    // Blanks are allowed before and after the #. Includes in angle brackets do not match, nor does
    // a line that starts with //.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    for (const LayerRule& rule : kRules) {
        const fs::path folder = root / rule.folder;
        // A folder that is missing is skipped, which lets the small tree below do without most of
        // them.
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
                files.push_back(entry.path());
        }
        // Directory iteration has no fixed order, so sorting makes the findings repeatable. They
        // are ordered by path within a folder, and the folders follow kRules.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);) {
                std::smatch match;
                if (!std::regex_search(line, match, include)) continue;
                const std::string target = match[1];
                for (const std::string& prefix : rule.forbidden) {
                    // The prefixes within one rule do not overlap, so an include is reported once.
                    if (target.starts_with(prefix)) {
                        found.push_back(fs::relative(file, root).string() + ": includes " + target);
                    }
                }
            }
        }
    }
    return found;
}

TEST(LayerRulesTest, TheTreeKeepsItsLayers) {
    EXPECT_THAT(Violations(NEARMISS_SOURCE_DIR), IsEmpty());
}

TEST(LayerRulesTest, AnIncludeAgainstTheArrowsIsFound) {
    const fs::path root =
        fs::temp_directory_path() /
        ("layer-rules-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what an earlier run with the same seed may have left, since the name would be the
    // same.
    fs::remove_all(root);
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("engine/Core.cpp", "#include \"engine/Core.h\"\n#include \"platform/Device.h\"\n");
    // The first include is allowed, because game code may use platform/ itself. The second is
    // forbidden and is oddly spaced to exercise the pattern.
    write("game/state/Reader.cpp",
          "#include \"platform/PreferenceStore.h\"\n  #  include "
          "\"platform/desktop/FilePreferenceStore.h\"\n");
    // A forbidden include in a file that is neither .h nor .cpp must not be reported.
    write("game/state/Notes.txt", "#include \"apps/nearmiss/CommandLine.h\"\n");
    EXPECT_THAT(
        Violations(root),
        ElementsAre("engine/Core.cpp: includes platform/Device.h",
                    "game/state/Reader.cpp: includes platform/desktop/FilePreferenceStore.h"));
    fs::remove_all(root);
}

}  // namespace
