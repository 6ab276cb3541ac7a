#include "server/LivePage.h"

#include "platform/HmacSha256.h"
#include "server/AnalyticsService.h"
#include "server/SecondCounts.h"
#include "support/BlockingHttpClient.h"
#include "support/ReferenceService.h"
#include "support/WebDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <regex>
#include <thread>

namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Both values go into the service's settings and into each request's GameID header and signature,
// so the two sides agree unless a test passes another secret.
constexpr const char* kGame = "nearmiss-development";
constexpr const char* kSecret = "live-secret";

// The reference service and one client of it that posts records as the game does.
class LiveService {
public:
    explicit LiveService(std::string token = "")
        : service_(Settings(std::move(token))), client_("127.0.0.1", service_.Port()) {}

    // A record of `install` ("" for a device whose id is unknown) in its session `session`.
    int PostEvent(const std::string& type, std::optional<int> level, int order,
                  const std::string& install, std::int64_t session,
                  const std::string& endpoint = "/v2/event") {
        json record = {
            {"type", type}, {"order", order}, {"idfv", install}, {"session_id", session}};
        if (level) record["level"] = *level;
        return Post(endpoint, json{{"data", record.dump()}, {"current_session_id", 7}}.dump());
    }
    // The status, 0 when no answer came.
    int Post(const std::string& endpoint, const std::string& body,
             const std::string& secret = kSecret) {
        const auto answer = client_.Post(
            endpoint, {{"Authorization", platform::HmacSha256(secret, body)}, {"GameID", kGame}},
            body);
        return answer ? answer->status : 0;
    }

    testing_support::BlockingHttpClient& Client() { return client_; }
    std::string BaseUrl() const { return service_.BaseUrl(); }

private:
    // Static because it runs in the initializer list, before any member exists. An empty token
    // leaves the figures open to a request without authorization.
    static server::ServiceSettings Settings(std::string token) {
        server::ServiceSettings settings;
        settings.secrets.emplace(kGame, kSecret);
        settings.statsToken = std::move(token);
        return settings;
    }

    // Must stay declared before the client, whose constructor takes this member's port: members
    // are initialised in the order of their declaration.
    testing_support::ReferenceService service_;
    testing_support::BlockingHttpClient client_;
};

// Install A starts levels 1 and 2 in its session 100 and completes 2 in its
// session 200, posted twice; install B starts level 2 in a session 100 of its
// own and sends an ad callback outside a level; a device whose id is unknown
// starts level 1; A's session record names no level; two requests are refused.
void PostKnownRun(LiveService& service) {
    ASSERT_EQ(service.PostEvent("Level_start", 1, 1, "A", 100), 200);
    ASSERT_EQ(service.PostEvent("Level_start", 2, 2, "A", 100), 200);
    ASSERT_EQ(service.PostEvent("Level_complete", 2, 3, "A", 200), 200);
    ASSERT_EQ(service.PostEvent("Level_complete", 2, 3, "A", 200), 200);
    ASSERT_EQ(service.PostEvent("Level_start", 2, 1, "B", 100), 200);
    ASSERT_EQ(service.PostEvent("ads_sdk_loaded", -1, 2, "B", 100), 200);
    ASSERT_EQ(service.PostEvent("Level_start", 1, 5, "", 300), 200);
    ASSERT_EQ(service.PostEvent("session", std::nullopt, 4, "A", 200, "/v2/session"), 200);
    ASSERT_EQ(service.Post("/v2/event", R"({"data":"{}","current_session_id":1})", "not it"), 401);
    ASSERT_EQ(service.Post("/v2/event", R"({"data":1})"), 400);
}

TEST(LivePageTest, TheLiveFiguresCountWhatWasAcceptedAndRefused) {
    LiveService service;
    PostKnownRun(service);
    const auto answer = service.Client().Get("/live");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(answer->Header("Cache-Control"), "no-store");
    const json live = json::parse(answer->body);
    EXPECT_EQ(live["accepted"], 8);
    EXPECT_EQ(live["duplicates"], 1);
    EXPECT_EQ(live["rejected"], 2);
    EXPECT_EQ(
        live["types"],
        json({{"Level_complete", 2}, {"Level_start", 4}, {"ads_sdk_loaded", 1}, {"session", 1}}));
    EXPECT_EQ(live["levels"], json::parse("[[-1,1],[1,2],[2,4]]"));
    // A's two sessions and B's; the unknown device is no install.
    EXPECT_EQ(live["installs"], 2);
    EXPECT_EQ(live["sessions"], 3);
    EXPECT_EQ(live["by_level"], json::parse(R"([
        {"level": -1, "records": 1, "installs": 1, "sessions": 1},
        {"level": 1, "records": 2, "installs": 1, "sessions": 1},
        {"level": 2, "records": 4, "installs": 2, "sessions": 3}])"));
    EXPECT_EQ(live["rejections"], json({{"bad signature", 1}, {"not an envelope", 1}}));
    // Every accepted request fell in the last two minutes, the latest second last.
    const auto perSecond = live["per_second"].get<std::vector<std::int64_t>>();
    EXPECT_EQ(perSecond.size(), 120u);
    EXPECT_EQ(std::accumulate(perSecond.begin(), perSecond.end(), std::int64_t{0}), 8);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_NEAR(live["second"].get<double>(), static_cast<double>(now), 2.0);
}

// The figures need the statistics' token when one is set; the page, which
// holds none, does not.
TEST(LivePageTest, TheFiguresNeedTheTokenAndThePageDoesNot) {
    struct Case {
        const char* token;
        const char* path;
        const char* authorization;
        int status;
    };
    // The scheme's name matches in either case, but a token without the scheme is refused. The
    // last row shows the page open even where a token is set.
    const Case cases[] = {
        {"", "/live", "", 200},
        {"tok3n", "/live", "", 401},
        {"tok3n", "/live", "Bearer wrong", 401},
        {"tok3n", "/live", "tok3n", 401},
        {"tok3n", "/live", "Bearer tok3n", 200},
        {"tok3n", "/live", "bearer tok3n", 200},
        {"tok3n", "/", "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " " + c.path + " " + c.authorization);
        // The token is fixed when the service is built, so each case needs its own.
        LiveService service(c.token);
        testing_support::HttpFields headers;
        // An empty text stands for no header at all, not for a header with an empty value.
        if (*c.authorization) headers.emplace_back("Authorization", c.authorization);
        const auto answer = service.Client().Get(c.path, headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (c.status == 401) {
            EXPECT_EQ(answer->Header("WWW-Authenticate"), "Bearer");
        }
    }
}

TEST(LivePageTest, ThePageLoadsNothingFromElsewhere) {
    LiveService service;
    const auto page = service.Client().Get("/");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->body, server::LivePage());
    EXPECT_THAT(page->Header("Content-Type"), StartsWith("text/html"));
    EXPECT_THAT(page->Header("Content-Security-Policy"), HasSubstr("default-src 'none'"));
    EXPECT_THAT(page->Header("Content-Security-Policy"), HasSubstr("connect-src 'self'"));

    const std::string text(server::LivePage());
    // The one address in it names SVG's elements and is never fetched.
    const std::string svg = "http://www.w3.org/2000/svg";
    // A copy, so that the href search below still runs over the whole page.
    std::string rest = text;
    // Only the first occurrence is removed, so a second one would fail the next check. If the
    // address were gone from the page, erase would throw, as find would return npos.
    rest.erase(rest.find(svg), svg.size());
    // This catches addresses with and without a scheme. It also means that the page's script can
    // hold no line comments.
    EXPECT_EQ(rest.find("//"), std::string::npos);
    EXPECT_EQ(rest.find("url("), std::string::npos);
    EXPECT_EQ(rest.find("@import"), std::string::npos);
    EXPECT_EQ(rest.find("src="), std::string::npos);
    // The raw string needs its own delimiter, because the pattern itself contains a closing
    // parenthesis followed by a quote.
    const std::regex href(R"re(href="([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), href);
         it != std::sregex_iterator(); ++it)
        EXPECT_THAT((*it)[1].str(), StartsWith("data:"));
    // Record texts go in as text, never as markup.
    EXPECT_EQ(text.find("innerHTML"), std::string::npos);
    EXPECT_EQ(text.find("insertAdjacentHTML"), std::string::npos);
    EXPECT_EQ(text.find("document.write"), std::string::npos);

    const auto posted = service.Client().Post("/", {}, "");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
}

TEST(LivePageTest, SecondCountsKeepTheLastSecondsOnly) {
    // Three seconds are kept. UpTo(12) covers 10, 11 and 12 and gives 2, 0, 5; UpTo(13) moves the
    // window on by one, so 10 drops out and 13 reads as 0 before anything is added to it.
    server::SecondCounts counts(3);
    counts.Add(10);
    counts.Add(10);
    counts.Add(12, 5);
    EXPECT_THAT(counts.UpTo(12), ElementsAre(2, 0, 5));
    EXPECT_THAT(counts.UpTo(13), ElementsAre(0, 5, 0));
    // Second 13 takes the slot of 10; a late 9 is past the ring.
    counts.Add(13);
    counts.Add(9);
    counts.Add(10);
    EXPECT_THAT(counts.UpTo(13), ElementsAre(0, 5, 1));
    // By second 100 all the counts are older than the window, and old slots must not show up as
    // new ones.
    EXPECT_THAT(counts.UpTo(100), ElementsAre(0, 0, 0));
}

// What the page shows, read in the browser.
constexpr const char* kShown = R"js(
const rows = (id) => Array.from(document.querySelectorAll("#" + id + " tbody tr"),
    (row) => Array.from(row.cells).slice(0, -1).map((cell) => cell.textContent).join(" "));
const texts = (selector) => Array.from(document.querySelectorAll(selector),
    (element) => element.textContent);
return {
  accepted: document.getElementById("accepted").textContent,
  duplicates: document.getElementById("duplicates").textContent,
  rejected: document.getElementById("rejected").textContent,
  minute: document.getElementById("minute").textContent,
  installs: document.getElementById("installs").textContent,
  sessions: document.getElementById("sessions").textContent,
  status: document.getElementById("status").textContent,
  bars: document.querySelectorAll("#chart rect").length,
  axisTitles: texts("#chart text.title"),
  yTicks: texts("#chart text.y-tick"),
  xTicks: texts("#chart text.x-tick"),
  notes: texts(".note").join(" "),
  types: rows("types"), levels: rows("levels"), rejections: rows("rejections"),
  markup: document.querySelectorAll("#types b").length,
  sameDocument: window.nearmissMark === 1,
  fetched: performance.getEntriesByType("resource").map((entry) => entry.name),
};)js";

// Reads what the page shows until `until` holds, for a few seconds at most.
json ShownWhen(testing_support::WebDriver& browser, const std::function<bool(const json&)>& until) {
    std::string error;
    json shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // Whichever limit comes first ends the loop: 200 reads or the deadline. The pauses alone would
    // take 20 seconds, so the deadline normally decides.
    for (int read = 0; read < 200 && std::chrono::steady_clock::now() < deadline; ++read) {
        const std::optional<json> value = browser.Execute(kShown, error);
        // A script that fails is not tried again; the last value read is returned, which is null
        // on the first pass.
        if (!value) {
            ADD_FAILURE() << error;
            return shown;
        }
        shown = *value;
        if (until(shown)) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // This marks the test as failed without stopping it, so the caller's own checks still run on
    // the last state.
    ADD_FAILURE() << "the page never showed what was waited for; it showed " << shown.dump();
    return shown;
}

TEST(LivePageTest, ABrowserShowsTheFiguresAndTheirChangesWithoutAReload) {
    LiveService service("browser-token");
    PostKnownRun(service);
    std::string error;
    auto browser = testing_support::WebDriver::Start(error);
    ASSERT_TRUE(browser) << error;
    // Without its token the page says what it needs; given one in the
    // fragment, the same document reads the figures.
    ASSERT_TRUE(browser->Navigate(service.BaseUrl() + "/", error)) << error;
    json shown = ShownWhen(*browser, [](const json& s) {
        return s["status"].get<std::string>().find("/#token=") != std::string::npos;
    });
    EXPECT_EQ(shown["accepted"], "-");
    ASSERT_TRUE(browser->Execute("window.nearmissMark = 1;", error)) << error;
    ASSERT_TRUE(browser->Navigate(service.BaseUrl() + "/#token=browser-token", error)) << error;

    shown = ShownWhen(*browser, [](const json& s) { return s["accepted"] == "8"; });
    EXPECT_EQ(shown["duplicates"], "1");
    EXPECT_EQ(shown["rejected"], "2");
    EXPECT_EQ(shown["minute"], "8");
    EXPECT_EQ(shown["installs"], "2");
    EXPECT_EQ(shown["sessions"], "3");
    EXPECT_GE(shown["bars"], 1);
    EXPECT_EQ(shown["types"],
              json({"Level_start 4", "Level_complete 2", "ads_sdk_loaded 1", "session 1"}));
    // Level, records, installs, sessions.
    EXPECT_EQ(shown["levels"], json({"-1, outside a level 1 1 1", "1 2 1 1", "2 4 2 3"}));
    EXPECT_EQ(shown["rejections"], json({"bad signature 1", "not an envelope 1"}));
    // Both axes say what they count, and the counts' ticks reach the busiest
    // second from 0 in steps.
    EXPECT_EQ(shown["axisTitles"], json({"time, seconds before now", "records per second"}));
    EXPECT_EQ(shown["xTicks"], json({"now", "-30 s", "-60 s", "-90 s", "-120 s"}));
    const auto live = service.Client().Get("/live", {{"Authorization", "Bearer browser-token"}});
    ASSERT_TRUE(live);
    const auto perSecond = json::parse(live->body)["per_second"].get<std::vector<int>>();
    const int busiest = *std::max_element(perSecond.begin(), perSecond.end());
    const auto yTicks = shown["yTicks"].get<std::vector<std::string>>();
    ASSERT_GE(yTicks.size(), 2u);
    EXPECT_LE(yTicks.size(), 5u);
    EXPECT_EQ(yTicks.front(), "0");
    EXPECT_GE(std::stoi(yTicks.back()), busiest);
    EXPECT_LT(std::stoi(yTicks[yTicks.size() - 2]), busiest);
    for (const char* explained : {"outside a level", "sent again", "idfv", "session_id"})
        EXPECT_THAT(shown["notes"].get<std::string>(), HasSubstr(explained));

    // A type that looks like markup is shown as the text it is; records of
    // an unknown device count no install.
    ASSERT_EQ(service.PostEvent("<b>bold</b>", 3, 5, "", 0), 200);
    ASSERT_EQ(service.PostEvent("<b>bold</b>", 3, 6, "", 0), 200);
    ASSERT_EQ(service.PostEvent("<b>bold</b>", 3, 7, "", 0), 200);
    shown = ShownWhen(*browser, [](const json& s) { return s["accepted"] == "11"; });
    EXPECT_EQ(shown["types"], json({"Level_start 4", "<b>bold</b> 3", "Level_complete 2",
                                    "ads_sdk_loaded 1", "session 1"}));
    EXPECT_EQ(shown["levels"],
              json({"-1, outside a level 1 1 1", "1 2 1 1", "2 4 2 3", "3 3 0 0"}));
    EXPECT_EQ(shown["markup"], 0);
    EXPECT_EQ(shown["sameDocument"], true);
    for (const json& fetched : shown["fetched"])
        EXPECT_THAT(fetched.get<std::string>(), StartsWith(service.BaseUrl() + "/"));
}

}  // namespace
