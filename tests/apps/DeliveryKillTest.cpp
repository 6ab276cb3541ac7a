#include "apps/nearmiss/CommandWorld.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/BuildSettings.h"
#include "server/AnalyticsService.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kGame = "nearmiss-development";
const std::string kSecret(64, 'd');

// `nearmiss play` over the data folder, its analytics going to the address
// given, its output read as it comes.
class Child {
public:
    Child(const fs::path& data, const std::string& url) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {NEARMISS_PROGRAM, "play",        "--json",
                                         "--levels",       "1000000",     "--data",
                                         data.string(),    "--analytics", url};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        out_ = pipe[0];
        if (spawned != 0) throw std::runtime_error("cannot start nearmiss");
    }
    ~Child() {
        if (pid_ > 0) Kill();
        ::close(out_);
    }

    // Reads what comes until `until`, or until the output ends.
    void Read(Clock::time_point until) {
        char chunk[65536];
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd fd{out_, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0)
                return;
            const ssize_t got = ::read(out_, chunk, sizeof chunk);
            if (got <= 0) return;
            buffer_.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
                lines_.push_back(buffer_.substr(0, end));
                buffer_.erase(0, end + 1);
            }
        }
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // What it printed before it died.
        Read(Clock::now() + std::chrono::seconds(2));
    }
    // The records it showed; a line cut off by the kill shows none.
    std::vector<nlohmann::json> Records() const {
        std::vector<nlohmann::json> records;
        for (const std::string& line : lines_) {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.value("kind", "") == "analytics")
                records.push_back(parsed["record"]);
        }
        return records;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
};

// The reference service on a port of its own over the test's store: each run
// of the game finds the service somewhere else than the run before it.
struct Service {
    Service(server::AnalyticsStore& store, const server::ServiceSettings& settings)
        : service(store, settings) {
        std::string error;
        if (!service.Start(error)) throw std::runtime_error(error);
        url = "http://127.0.0.1:" + std::to_string(service.Port());
    }
    ~Service() { service.Stop(); }
    server::AnalyticsService service;
    std::string url;
};

// A run over the same folder that delivers what the killed runs left, the
// wall clock moved on each frame so that retries fall due.
void Drain(const fs::path& data, const std::string& url) {
    cli::CommandWorld command(data, {.rendering = false});
    engine::Engine& world = command.world;
    world.Logs().SetConsoleLevel(spdlog::level::off);
    world.Services().Get<game::BuildSettings>().analyticsBaseUrl = url;
    auto& core = world.CreateObject("Velmora").AddComponent<VelmoraSDK::VelmoraCore>();
    core.sdkIsReady = true;
    ASSERT_TRUE(command.host.outbox);
    auto waiting = [&] { return command.host.outbox->Stored(); };
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (waiting() > 0 && Clock::now() < until) {
        world.Time().SetWallClock(world.Time().WallClockMilliseconds() + 3000);
        world.Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(waiting(), 0);
    world.Quit();
}

// Rounds of a game run killed with SIGKILL at a random moment, half of them in
// its first second, each against the service on a new port; then a run that
// delivers what they left. Every record a killed run showed is stored.
// NEARMISS_KILL_ROUNDS asks for more rounds than the suite's.
TEST(DeliveryKillTest, EveryRecordShownBeforeAKillIsDeliveredAfterARestart) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    testing_support::WriteFile(data / "velmora-development.key", kSecret);
    fs::permissions(data / "velmora-development.key",
                    fs::perms::owner_read | fs::perms::owner_write);

    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    server::ServiceSettings settings;
    settings.secrets.emplace(kGame, kSecret);
    auto faults = server::ParseFaults("500=0.2,drop=0.1,seed=5", error);
    ASSERT_TRUE(faults) << error;
    settings.faults = *faults;

    const char* asked = std::getenv("NEARMISS_KILL_ROUNDS");
    const int rounds = asked ? std::max(1, std::atoi(asked)) : 8;
    std::mt19937 random(20261223);
    std::set<nlohmann::json> shown;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        Service service(*store, settings);
        Child child(dir / "data", service.url);
        if (round % 2 == 0) {
            // Anywhere in the start: the open request, the start-up's files.
            child.Read(Clock::now() + std::chrono::milliseconds(random() % 1000));
        } else {
            const auto started = Clock::now();
            while (child.Records().empty() && Clock::now() - started < std::chrono::seconds(20))
                child.Read(Clock::now() + std::chrono::milliseconds(50));
            ASSERT_FALSE(child.Records().empty()) << "the run showed no record";
            child.Read(Clock::now() + std::chrono::milliseconds(random() % 800));
        }
        child.Kill();
        for (nlohmann::json& record : child.Records()) shown.insert(std::move(record));
    }
    {
        Service service(*store, settings);
        Drain(data, service.url);
    }

    std::set<nlohmann::json> stored;
    for (const server::StoredRequest& request : store->Requests())
        stored.insert(nlohmann::json::parse(request.request.record));
    std::size_t missing = 0;
    for (const nlohmann::json& record : shown) missing += stored.count(record) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "of " << shown.size() << " records shown before a kill";
    ::testing::Test::RecordProperty("rounds", rounds);
    ::testing::Test::RecordProperty("records", static_cast<int>(shown.size()));
    ::testing::Test::RecordProperty("duplicates", static_cast<int>(store->Counts().duplicates));
}

}  // namespace
