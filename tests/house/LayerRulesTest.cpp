#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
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
    // The program's commands stand on what they share (common), never on one another.
    {"apps/nearmiss/common",
     {"apps/nearmiss/play/", "apps/nearmiss/simulate/", "apps/nearmiss/serve/",
      "apps/nearmiss/remote/", "apps/nearmiss/tables/"}},
    {"apps/nearmiss/play",
     {"apps/nearmiss/simulate/", "apps/nearmiss/serve/", "apps/nearmiss/remote/",
      "apps/nearmiss/tables/"}},
    {"apps/nearmiss/simulate",
     {"apps/nearmiss/play/", "apps/nearmiss/serve/", "apps/nearmiss/remote/",
      "apps/nearmiss/tables/"}},
    {"apps/nearmiss/serve",
     {"apps/nearmiss/play/", "apps/nearmiss/simulate/", "apps/nearmiss/remote/",
      "apps/nearmiss/tables/"}},
    {"apps/nearmiss/remote",
     {"apps/nearmiss/play/", "apps/nearmiss/simulate/", "apps/nearmiss/serve/",
      "apps/nearmiss/tables/"}},
    {"apps/nearmiss/tables",
     {"apps/nearmiss/play/", "apps/nearmiss/simulate/", "apps/nearmiss/serve/",
      "apps/nearmiss/remote/"}},
};

// game/'s folders in layers, lowest first. A folder includes from itself and
// from the layers below its own, never from its own layer or above, so no
// two folders can include each other. A subfolder belongs to the folder it
// lies in (services/analytics/records to services/analytics); the files at
// game/'s top register the whole game and may include any of them.
const std::vector<std::vector<std::string>> kGameLayers = {
    {"state", "services/impressions"},
    {"feedback", "services/analytics"},
    {"level", "race", "services/consent", "services/push"},
    {"scenery", "shop"},
    {"ads"},
};

struct GameFolder {
    std::string name;
    std::size_t layer = 0;
};

// The folder of game/ a path below it lies in, by the longest name that
// holds it; none for a file at game/'s top or in a folder of no layer.
std::optional<GameFolder> GameFolderOf(std::string_view pathBelowGame) {
    std::optional<GameFolder> found;
    for (std::size_t layer = 0; layer < kGameLayers.size(); ++layer) {
        for (const std::string& folder : kGameLayers[layer]) {
            if (pathBelowGame.starts_with(folder + "/") &&
                (!found || folder.size() > found->name.size()))
                found = GameFolder{folder, layer};
        }
    }
    return found;
}

std::vector<fs::path> SourcesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The quoted includes of a file.
std::vector<std::string> IncludesOf(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> targets;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, include)) targets.push_back(match[1]);
    }
    return targets;
}

// "file: includes what" for every include that breaks a rule, in path order,
// then the same for game/'s folders, and the files of a game/ folder that no
// layer names.
std::vector<std::string> Violations(const fs::path& root) {
    std::vector<std::string> found;
    for (const LayerRule& rule : kRules) {
        for (const fs::path& file : SourcesBelow(root / rule.folder)) {
            for (const std::string& target : IncludesOf(file)) {
                for (const std::string& prefix : rule.forbidden) {
                    if (target.starts_with(prefix))
                        found.push_back(fs::relative(file, root).string() + ": includes " + target);
                }
            }
        }
    }
    for (const fs::path& file : SourcesBelow(root / "game")) {
        const std::string below = fs::relative(file, root / "game").generic_string();
        if (below.find('/') == std::string::npos) continue;
        const std::string name = fs::relative(file, root).string();
        const auto own = GameFolderOf(below);
        if (!own) {
            found.push_back(name + ": lies in no layer of game/");
            continue;
        }
        for (const std::string& target : IncludesOf(file)) {
            if (!target.starts_with("game/")) continue;
            const auto other = GameFolderOf(std::string_view(target).substr(5));
            if (other && (other->name == own->name || other->layer < own->layer)) continue;
            found.push_back(name + ": includes " + target);
        }
    }
    return found;
}

// A tree of its own in the temporary folder, gone with the fixture.
struct LayerRulesTest : ::testing::Test {
    const fs::path root =
        fs::temp_directory_path() /
        ("layer-rules-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());

    LayerRulesTest() { fs::remove_all(root); }
    ~LayerRulesTest() override { fs::remove_all(root); }

    void write(const std::string& file, const std::string& text) const {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }
};

TEST_F(LayerRulesTest, TheTreeKeepsItsLayers) {
    EXPECT_THAT(Violations(NEARMISS_SOURCE_DIR), IsEmpty());
}

TEST_F(LayerRulesTest, AnIncludeAgainstTheArrowsIsFound) {
    write("engine/Core.cpp", "#include \"engine/Core.h\"\n#include \"platform/Device.h\"\n");
    write("game/state/Reader.cpp",
          "#include \"platform/PreferenceStore.h\"\n  #  include "
          "\"platform/desktop/FilePreferenceStore.h\"\n");
    write("game/state/Notes.txt", "#include \"apps/nearmiss/CommandLine.h\"\n");
    EXPECT_THAT(
        Violations(root),
        ElementsAre("engine/Core.cpp: includes platform/Device.h",
                    "game/state/Reader.cpp: includes platform/desktop/FilePreferenceStore.h"));
}

TEST_F(LayerRulesTest, AnIncludeAgainstTheOrderOfGamesFoldersIsFound) {
    // Down the layers, inside a folder, from a subfolder and from game/'s top: allowed.
    write("game/ads/Manager.cpp",
          "#include \"game/ads/Manager.h\"\n#include \"game/shop/Shop.h\"\n"
          "#include \"game/level/Level.h\"\n#include \"game/state/Keys.h\"\n");
    write("game/services/analytics/records/Header.cpp",
          "#include \"game/services/analytics/Core.h\"\n#include \"game/state/Keys.h\"\n");
    write("game/services/analytics/Core.cpp",
          "#include \"game/services/analytics/records/Header.h\"\n");
    write("game/Components.cpp", "#include \"game/ads/Manager.h\"\n");
    // Up a layer, to a folder of its own layer, to game/'s top, and a folder of no layer.
    write("game/state/Remote.cpp", "#include \"game/services/analytics/Core.h\"\n");
    write("game/shop/Shop.cpp", "#include \"game/scenery/Road.h\"\n");
    write("game/level/Level.cpp", "#include \"game/Components.h\"\n");
    write("game/weather/Rain.cpp", "#include \"game/state/Keys.h\"\n");
    EXPECT_THAT(Violations(root),
                ElementsAre("game/level/Level.cpp: includes game/Components.h",
                            "game/shop/Shop.cpp: includes game/scenery/Road.h",
                            "game/state/Remote.cpp: includes game/services/analytics/Core.h",
                            "game/weather/Rain.cpp: lies in no layer of game/"));
}

}  // namespace
