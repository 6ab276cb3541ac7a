#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// One level as the player left it.
struct LevelLine {
    int index = 0;
    int buildIndex = 0;
    std::string outcome;
    int score = 0;
    double money = 0;
    std::string granted;
};

struct PlaySummary {
    int levels = 0;
    int scenes = 0;
    int completed = 0;
    int failed = 0;
    int racesWon = 0;
    int racesLost = 0;
    int racesSkipped = 0;
    std::int64_t analyticsRecords = 0;
    double gameSeconds = 0;
    double realSeconds = 0;
    // "levels" when the run played what was asked, "interrupted", or "stalled".
    std::string stopped = "levels";
};

// What `play` prints: a readable timeline, or one JSON object per line.
class PlayReport {
public:
    PlayReport(std::ostream& out, bool json) : out_(out), json_(json) {}

    void Scene(int buildIndex, std::string_view name);
    void Level(const LevelLine& level);
    // A request queued to the analytics service: its address and record text.
    void Analytics(std::string_view url, std::string_view record);
    void Summary(const PlaySummary& summary);

private:
    void Line(const nlohmann::ordered_json& line);

    std::ostream& out_;
    bool json_;
};

}  // namespace cli
