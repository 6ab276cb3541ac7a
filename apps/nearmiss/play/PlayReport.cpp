/*
 * Turns the events of a run into output lines, either compact JSON objects or an aligned text
 * timeline, as json_ says. The reporting methods only append to the out_ buffer; EndFrame moves
 * what it holds to the real stream, clearing the progress bar first. Nothing is written on
 * destruction, so the last lines, the summary among them, need an EndFrame after them. Scene,
 * analytics and delivery lines exist in JSON only. PlaySummary holds totals that the watchers fill
 * during the run, and Summary prints them as they stand.
 */
#include "apps/nearmiss/play/PlayReport.h"

#include "apps/nearmiss/common/Counted.h"

#include "engine/Quote.h"
#include "game/state/LevelIndex.h"

#include <cstdio>

namespace cli {

namespace {

// A result longer than 255 characters is cut there. The values pass through C varargs, so strings
// must come in as c_str() and each number must match its conversion in the format.
std::string Format(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// A default-made JSON value is null, so an absent value keeps its key in the line instead of
// dropping it.
template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// A pack that is none shows as "?" in the text, where the JSON line has null.
std::string PackText(const std::optional<int>& pack) {
    return pack ? std::to_string(*pack) : std::string("?");
}

// Keeps a count that is not known apart from a known zero, which prints as "0".
std::string OrUnknown(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string("unknown");
}

}  // namespace

// Adds onto the totals already there, so the same deliveries must not be passed twice.
void PlaySummary::Add(const std::map<std::string, cli::Delivery>& deliveries) {
    for (const auto& [endpoint, delivery] : deliveries) {
        delivered += delivery.delivered;
        // The total stays none until some endpoint knows its count: none, 2 and 3 give 5, a known
        // 0 alone gives 0, and none throughout stays none.
        if (delivery.duplicates) duplicates = duplicates.value_or(0) + *delivery.duplicates;
        refused += delivery.refused;
        pending += delivery.pending;
        lost += delivery.lost;
    }
}

// Called after the frame has stored its records, it writes all held lines in one go, so the bar is
// cleared once per frame and not once per line.
void PlayReport::EndFrame() {
    // The write position equals the number of characters held; at 0 the frame reported nothing and
    // the bar is left as it is.
    if (out_.tellp() <= 0) return;
    if (bar_) bar_->Clear();
    sink_ << out_.str();
    // Out before the bar is drawn again on the terminal both share.
    if (bar_ && bar_->Shown()) sink_.flush();
    // Emptying the buffer also puts its write position back to 0, which the test at the top relies
    // on; without this the old lines would be written again next frame.
    out_.str({});
}

// An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so one
// line is one object. With the replace handler, bytes that are not valid UTF-8 become replacement
// characters; the default handler would throw.
void PlayReport::Line(const nlohmann::ordered_json& line) {
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void PlayReport::Scene(int buildIndex, std::string_view name) {
    if (json_) Line({{"kind", "scene"}, {"build_index", buildIndex}, {"name", name}});
}

// The JSON line has both the index and the number made from it, while the text shows the number
// alone.
void PlayReport::Level(const LevelLine& level) {
    const int number = game::LevelNumber(level.index, nullptr);
    if (json_) {
        nlohmann::ordered_json line = {
            {"kind", "level"},          {"index", level.index},
            {"number", number},         {"build_index", level.buildIndex},
            {"outcome", level.outcome}, {"score", level.score},
            {"money", level.money}};
        // The key is there only when something was granted, so a reader must treat it as optional.
        if (!level.granted.empty()) line["granted"] = level.granted;
        Line(line);
        return;
    }
    // The widths are minimums: a longer outcome is not cut but pushes the later columns to the
    // right.
    out_ << Format("level %4d  scene %2d  %-12s  score %5d  money %12.2f", number, level.buildIndex,
                   level.outcome.c_str(), level.score, level.money);
    if (!level.granted.empty()) out_ << "  granted " << level.granted;
    out_ << "\n";
}

// A rung without a schedule entry gives a null "entry" in JSON and "(none)" in the text.
void PlayReport::Race(const RaceLine& race) {
    const int number = game::LevelNumber(race.index, nullptr);
    if (json_) {
        nlohmann::ordered_json line = {
            {"kind", "race"},
            {"index", race.index},
            {"number", number},
            {"result", race.result},
            {"ladder", race.ladder},
            {"rung", race.rung},
            {"entry", race.entry ? nlohmann::ordered_json(*race.entry) : nlohmann::ordered_json()},
            {"restarts", race.restarts}};
        if (!race.granted.empty()) line["granted"] = race.granted;
        Line(line);
        return;
    }
    // The rung is cast because std::int64_t is not long long on every platform, and %lld needs
    // exactly that type.
    out_ << Format("race  %4d  %-7s  ladder %d rung %lld  %-8s  restarts %d", number,
                   race.result.c_str(), race.ladder, static_cast<long long>(race.rung),
                   race.entry ? race.entry->c_str() : "(none)", race.restarts);
    if (!race.granted.empty()) out_ << "  granted " << race.granted;
    out_ << "\n";
}

// Fills the JSON line and the text side by side, since the event decides which fields apply to
// both; only one of them is written at the end.
void PlayReport::Shop(const ShopLine& shop) {
    nlohmann::ordered_json line = {{"kind", "shop"}, {"event", shop.event}};
    std::string text;
    if (shop.event == "open") {
        line["number"] = shop.number;
        line["pack"] = OrNull(shop.pack);
        line["owned"] = shop.owned;
        text = Format("from level %d  pack %s in use  owned", shop.number,
                      PackText(shop.pack).c_str());
        // Packs 1, 2 and 5 read "owned 1,2,5"; with no pack the text ends at "owned".
        for (std::size_t i = 0; i < shop.owned.size(); ++i) {
            text += i == 0 ? ' ' : ',';
            text += std::to_string(shop.owned[i]);
        }
    } else if (shop.event == "leave") {
        line["build_index"] = shop.buildIndex;
        text = Format("to scene %d", shop.buildIndex);
    } else {
        // Claims and selections share this branch. With pack 3 and from 1, a claim put in use
        // reads "pack 3, now in use (was 1)", a claim not put in use "pack 3", and a selection
        // "pack 3 (was 1)".
        line["pack"] = OrNull(shop.pack);
        text = "pack " + PackText(shop.pack);
        if (shop.event == "claim") {
            line["in_use"] = shop.inUse;
            if (shop.inUse) text += ", now in use";
        }
        // A claim that left the pack in use alone has no earlier pack to name, so "from" is left
        // out.
        if (shop.event == "select" || shop.inUse) {
            line["from"] = OrNull(shop.from);
            text += " (was " + PackText(shop.from) + ")";
        }
    }
    if (json_) {
        Line(line);
        return;
    }
    out_ << Format("shop  %-6s  ", shop.event.c_str()) << text << "\n";
}

void PlayReport::Absence(const TimeAway& absence) {
    if (json_) {
        Line({{"kind", "absence"},
              {"seconds", absence.seconds},
              {"new_real_session", absence.newRealSession}});
        return;
    }
    out_ << Format("away  %6.0f s  %s\n", absence.seconds,
                   absence.newRealSession ? "a new real session" : "the same real session");
}

// An event with no branch here, such as "prompt", carries no details: its JSON line has just the
// kind and the event.
void PlayReport::Push(const PushLine& push) {
    nlohmann::ordered_json line = {{"kind", "push"}, {"event", push.event}};
    std::string text;
    if (push.event == "permission") {
        line["permission"] = push.permission;
        line["from"] = push.from;
        text = Format("%d (was %d)", push.permission, push.from);
    } else if (push.event == "opened") {
        line["title"] = push.title;
        line["subtitle"] = push.subtitle;
        line["body"] = push.body;
        text = engine::Quote(push.title) + " " + engine::Quote(push.subtitle) + " " +
               engine::Quote(push.body);
    } else if (push.event == "subscription") {
        line["user_id"] = push.userId;
        line["subscribed"] = push.subscribed;
        text = engine::Quote(push.userId) + (push.subscribed ? " subscribed" : " not subscribed");
    }
    if (json_) {
        Line(line);
        return;
    }
    // The name is padded only when details follow, so a bare event leaves no trailing spaces.
    out_ << "push  " << (text.empty() ? push.event : Format("%-12s  ", push.event.c_str()) + text)
         << "\n";
}

// An interstitial has no reward: the JSON line leaves the key out, while the text keeps the blank
// column so that the results stay aligned.
void PlayReport::Ad(const AdLine& ad) {
    if (json_) {
        nlohmann::ordered_json line = {{"kind", "ad"}, {"ad", ad.ad}};
        if (!ad.reward.empty()) line["reward"] = ad.reward;
        line["result"] = ad.result;
        if (!ad.granted.empty()) line["granted"] = ad.granted;
        Line(line);
        return;
    }
    out_ << Format("ad    %-12s  %-13s  %s", ad.ad.c_str(), ad.reward.c_str(), ad.result.c_str());
    if (!ad.granted.empty()) out_ << "  granted " << ad.granted;
    out_ << "\n";
}

// The JSON line has every field whatever the result; the text leaves out a price of zero, an
// "applied" that is false and an empty list of events.
void PlayReport::Purchase(const PurchaseLine& purchase) {
    if (json_) {
        Line({{"kind", "purchase"},
              {"product", purchase.product},
              {"result", purchase.result},
              {"price", purchase.price},
              {"currency", purchase.currency},
              {"applied", purchase.applied},
              {"events", purchase.events}});
        return;
    }
    out_ << Format("buy   %-20s  %-20s", purchase.product.c_str(), purchase.result.c_str());
    if (purchase.price > 0) out_ << Format("  %.2f %s", purchase.price, purchase.currency.c_str());
    if (purchase.applied) out_ << "  applied";
    for (std::size_t i = 0; i < purchase.events.size(); ++i)
        out_ << (i == 0 ? "  events " : ", ") << purchase.events[i];
    out_ << "\n";
}

void PlayReport::Analytics(std::string_view url, std::string_view record) {
    if (!json_) return;
    // Parsed so that the record sits in the line as nested JSON and not as an escaped string; the
    // false makes a parse failure return a value instead of throwing.
    auto parsed = nlohmann::ordered_json::parse(record, nullptr, false);
    Line({{"kind", "analytics"}, {"url", url}, {"record", parsed}});
}

// Inside the class the name Delivery means this method, so the struct needs its cli:: prefix.
void PlayReport::Delivery(std::string_view endpoint, const cli::Delivery& delivery) {
    if (!json_) return;
    Line({{"kind", "delivery"},
          {"endpoint", endpoint},
          {"made", delivery.made},
          {"delivered", delivery.delivered},
          {"duplicates", OrNull(delivery.duplicates)},
          {"refused", delivery.refused},
          {"pending", delivery.pending},
          {"lost", delivery.lost}});
}

// Call it after the watchers' Closed, since PlayProgress sets both durations there and PushWatch
// the final permission.
void PlayReport::Summary(const PlaySummary& s) {
    // Game time over real time: 600 s played in 2.5 s gives 240, shown as "240x". A run with no
    // real time measured gives 0 instead of a division by zero.
    const double speed = s.realSeconds > 0 ? s.gameSeconds / s.realSeconds : 0;
    if (json_) {
        Line({{"kind", "summary"},
              {"levels", s.levels},
              {"scenes", s.scenes},
              {"completed", s.completed},
              {"failed", s.failed},
              {"races_won", s.racesWon},
              {"races_lost", s.racesLost},
              {"races_skipped", s.racesSkipped},
              {"races_retried", s.racesRetried},
              {"shop_visits", s.shopVisits},
              {"packs_claimed", s.packsClaimed},
              {"pack_changes", s.packChanges},
              {"packs_owned", s.packsOwned},
              {"absences", s.absences},
              {"push_prompts", s.pushPrompts},
              {"notifications_opened", s.notificationsOpened},
              {"push_permission", s.pushPermission},
              {"analytics_records", s.analyticsRecords},
              {"delivered", s.delivered},
              {"pending", s.pending},
              {"duplicates", OrNull(s.duplicates)},
              {"refused", s.refused},
              {"lost", s.lost},
              {"interstitials_shown", s.ads.interstitialsShown},
              {"videos_finished", s.ads.videosFinished},
              {"videos_skipped", s.ads.videosSkipped},
              {"videos_failed", s.ads.videosFailed},
              {"videos_unavailable", s.ads.videosUnavailable},
              {"rewards_granted", s.ads.rewardsGranted},
              {"ad_impressions", s.ads.impressions},
              {"ad_revenue", s.ads.revenue},
              {"purchases", s.purchases},
              {"purchases_failed", s.purchasesFailed},
              {"purchase_revenue", s.purchaseRevenue},
              {"game_seconds", s.gameSeconds},
              {"real_seconds", s.realSeconds},
              {"speed", speed},
              {"stopped", s.stopped}});
        return;
    }
    out_ << "\n"
         << Counted(s.levels, "level", "levels") << " in "
         << Counted(s.scenes, "scene load", "scene loads") << ": " << s.completed << " completed, "
         << s.failed << " failed, " << Counted(s.racesWon, "race", "races") << " won, "
         << Counted(s.racesLost, "race", "races") << " lost (" << s.racesSkipped << " skipped, "
         << s.racesRetried << " retried by video)\n"
         << "shop: " << Counted(s.shopVisits, "visit", "visits") << ", "
         << Counted(s.packsClaimed, "pack", "packs") << " claimed, "
         << Counted(s.packChanges, "pack", "packs") << " selected; "
         << Counted(s.packsOwned, "pack", "packs") << " owned\n"
         << "away from the game " << Counted(s.absences, "time", "times") << "\n"
         << "push: " << Counted(s.pushPrompts, "prompt", "prompts") << ", "
         << Counted(s.notificationsOpened, "notification", "notifications")
         << " opened, permission " << s.pushPermission << " at the end\n"
         << "analytics: " << Counted(s.analyticsRecords, "record", "records") << " made, "
         << s.delivered << " delivered, " << s.pending << " pending, " << OrUnknown(s.duplicates)
         << " duplicates, " << s.refused << " refused, lost " << s.lost << "\n"
         << "ads: " << Counted(s.ads.interstitialsShown, "interstitial", "interstitials")
         << " shown, " << Counted(s.ads.videosFinished, "video", "videos")
         << " watched to the end, " << s.ads.videosSkipped << " skipped, " << s.ads.videosFailed
         << " failed to show, " << s.ads.videosUnavailable << " asked for with none to show, "
         << Counted(s.ads.rewardsGranted, "reward", "rewards") << " granted; "
         << Counted(s.ads.impressions, "impression", "impressions") << ", "
         << Format("%.4f USD", s.ads.revenue) << "\n"
         << "purchases: " << s.purchases << " bought, " << s.purchasesFailed << " failed, "
         << Format("%.2f", s.purchaseRevenue) << " in revenue\n"
         << Format("game time %.1f s in %.2f s of real time (%.0fx)", s.gameSeconds, s.realSeconds,
                   speed)
         << "\n";
    // The text names the reason only when the run ended early; the JSON line always has it.
    if (s.stopped != "levels") out_ << "stopped: " << s.stopped << "\n";
}

}  // namespace cli
