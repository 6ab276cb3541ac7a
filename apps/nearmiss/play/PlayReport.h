#pragma once

#include "apps/nearmiss/common/ProgressBar.h"
#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/DeliveryTally.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// One ending of a race: its result and the rung of the reward ladder it was run for.
struct RaceLine {
    int index = 0;
    // "won", "lost" or "skipped".
    std::string result;
    int ladder = 0;
    // The rung's place on its ladder, 0 to 9 (beyond 9 once the wins outrun it).
    std::int64_t rung = 0;
    // The rung's schedule entry; none when it lies outside the schedule.
    std::optional<std::string> entry;
    std::string granted;
    int restarts = 0;
};

// A moment of a shop visit: "open" (with the level number it was opened
// from, the pack in use and those owned), "claim" (a pack became owned; `inUse`
// when the claim's grant made it the pack in use, instead of `from`), "select"
// (the pack in use changed, from `from`) or "leave" (for the scene loaded).
// A pack in use that is not a whole number is none.
struct ShopLine {
    std::string event;
    int number = 0;
    std::optional<int> pack;
    std::optional<int> from;
    bool inUse = false;
    std::vector<int> owned;
    int buildIndex = 0;
};

// What the push service saw: "prompt" (the permission question shown),
// "permission" (it changed, to `permission` from `from`, the service's
// numbers 0 to 4), "opened" (the game opened through a notification) or
// "subscription" (the device's registration changed).
struct PushLine {
    std::string event;
    int permission = 0;
    int from = 0;
    std::string title;
    std::string subtitle;
    std::string body;
    std::string userId;
    bool subscribed = false;
};

// An interstitial or a rewarded video, as the ad manager announced it.
struct AdLine {
    // "interstitial" or "rewarded".
    std::string ad;
    // A video's reward kind ("CashReward", ...); empty for an interstitial.
    std::string reward;
    // "shown", "closed", "show failed", "no-ads", "interval", "not ready"; a
    // video's "Finished", "Skipped", "Failed" or "unavailable".
    std::string result;
    std::string granted;
};

// A purchase as the purchase controller announced it.
struct PurchaseLine {
    std::string product;
    // "purchased", "restored", or the failure reason analytics gets.
    std::string result;
    double price = 0;
    std::string currency;
    // It took effect now.
    bool applied = false;
    // The purchase events analytics got for it, in order.
    std::vector<std::string> events;
};

// What the ads of a run came to.
struct AdSummary {
    int interstitialsShown = 0;
    int videosFinished = 0;
    int videosSkipped = 0;
    int videosFailed = 0;
    int videosUnavailable = 0;
    int rewardsGranted = 0;
    int impressions = 0;
    double revenue = 0;
};

struct PlaySummary {
    int levels = 0;
    int scenes = 0;
    int completed = 0;
    int failed = 0;
    int racesWon = 0;
    int racesLost = 0;
    int racesSkipped = 0;
    // Rewarded restarts of races that are over; each may be as many as a
    // stored count holds.
    std::int64_t racesRetried = 0;
    int shopVisits = 0;
    int packsClaimed = 0;
    // Selections only: a claim's grant is the claim's.
    int packChanges = 0;
    // The starting pack included.
    int packsOwned = 0;
    int absences = 0;
    int pushPrompts = 0;
    int notificationsOpened = 0;
    // The push permission the run ends with, 0 to 4.
    int pushPermission = 0;
    // Requests queued, and what became of them, as in Delivery: each is
    // delivered, refused, pending or lost. Duplicates are none (unknown) with
    // another service's store.
    std::int64_t analyticsRecords = 0;
    std::int64_t delivered = 0;
    std::optional<std::int64_t> duplicates;
    std::int64_t refused = 0;
    std::int64_t pending = 0;
    std::int64_t lost = 0;
    AdSummary ads;
    // Purchases that went through the store, and what they cost (in their currencies, added up).
    int purchases = 0;
    int purchasesFailed = 0;
    double purchaseRevenue = 0;
    double gameSeconds = 0;
    double realSeconds = 0;
    // "levels" when the run played what was asked, "interrupted", or "stalled".
    std::string stopped = "levels";

    void Add(const std::map<std::string, Delivery>& deliveries);
};

// What `play` prints: a readable timeline, or one JSON object per line. The
// lines of a frame are held until EndFrame, so that a record is shown only
// once the frame has stored it.
class PlayReport {
public:
    PlayReport(std::ostream& out, bool json) : sink_(out), json_(json) {}

    // Writes the lines held since the last call, `bar` cleared first.
    void EndFrame();
    // The progress line on the same terminal, cleared before each write.
    void KeepClearOf(ProgressBar& bar) { bar_ = &bar; }

    void Scene(int buildIndex, std::string_view name);
    void Level(const LevelLine& level);
    void Race(const RaceLine& race);
    void Shop(const ShopLine& shop);
    void Absence(const TimeAway& absence);
    void Push(const PushLine& push);
    void Ad(const AdLine& ad);
    void Purchase(const PurchaseLine& purchase);
    // A request queued to the analytics service: its address and record text.
    void Analytics(std::string_view url, std::string_view record);
    // What became of one endpoint's records, once the run is over.
    void Delivery(std::string_view endpoint, const cli::Delivery& delivery);
    void Summary(const PlaySummary& summary);

private:
    void Line(const nlohmann::ordered_json& line);

    std::ostream& sink_;
    std::ostringstream out_;
    bool json_;
    ProgressBar* bar_ = nullptr;
};

}  // namespace cli
