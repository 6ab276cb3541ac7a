#include "apps/nearmiss/common/CommandWorld.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/BuildSettings.h"
#include "server/AnalyticsService.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <termios.h>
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
// given, its output read as it comes. Through a terminal, as a person at one
// sees it: each line as soon as it is printed, where a pipe would gather them.
class Child {
public:
    Child(const fs::path& data, const std::string& url) {
        out_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        const char* name =
            out_ < 0 || ::grantpt(out_) != 0 || ::unlockpt(out_) != 0 ? nullptr : ::ptsname(out_);
        const int terminal = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
        if (terminal < 0) throw std::runtime_error("no terminal");
        termios raw{};
        ::tcgetattr(terminal, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(terminal, TCSANOW, &raw);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {NEARMISS_PROGRAM, "play",        "--json",
                                         "--levels",       "1000000",     "--data",
                                         data.string(),    "--analytics", url};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(terminal);
        if (spawned != 0) throw std::runtime_error("cannot start nearmiss");
    }
    ~Child() {
        if (pid_ > 0) Kill();
        ::close(out_);
    }

    // Reads what comes until `until`, or until the output ends; with
    // `firstRecord`, only until a record is shown.
    void Read(Clock::time_point until, bool firstRecord = false) {
        char chunk[65536];
        while (!firstRecord || Records().empty()) {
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
    cli::CommandWorld command({.dataFolder = data, .engine = {.rendering = false}});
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

// The outbox as a run killed once everything was delivered leaves it: its
// journal ends with that run's last commit, and nothing in it is put back at
// the next start, whose first commit then appends to the journal.
void LeaveJournalAsKilled(const fs::path& outbox) {
    const fs::path journal = outbox.string() + "-wal", kept = outbox.string() + ".kept";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(outbox.c_str(), &db), SQLITE_OK);
    // The same version again: a commit that changes nothing stored.
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; "
                           "PRAGMA user_version = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(outbox, kept);
    fs::copy_file(journal, journal.string() + ".kept");
    sqlite3_close(db);
    fs::rename(kept, outbox);
    fs::rename(journal.string() + ".kept", journal);
}

// Rounds of a game run killed with SIGKILL, each against the service on a
// new port: anywhere in its first second; within 0.8 s of its first record;
// and, half of them, within 0.15 s of its first record on an outbox whose
// journal a killed run left, so that the run's first commits append to it.
// Then a run that delivers what they left. Every record a killed run showed
// is stored. NEARMISS_KILL_ROUNDS asks for more rounds than the suite's.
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
    const int rounds = asked ? std::max(1, std::atoi(asked)) : 16;
    std::mt19937 random(20261223);
    std::set<nlohmann::json> shown;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        Service service(*store, settings);
        const int kind = round % 4;
        if (kind >= 2) {
            Drain(data, service.url);
            LeaveJournalAsKilled(data / platform::kOutboxFile);
        }
        Child child(data, service.url);
        if (kind == 0) {
            // Anywhere in the start: the open request, the start-up's files.
            child.Read(Clock::now() + std::chrono::milliseconds(random() % 1000));
        } else {
            child.Read(Clock::now() + std::chrono::seconds(20), true);
            ASSERT_FALSE(child.Records().empty()) << "the run showed no record";
            // On the journal a kill left, one in two at once: its first
            // commits come a frame apart.
            const auto after = kind == 1 ? random() % 800 : kind == 2 ? 0 : random() % 150;
            child.Read(Clock::now() + std::chrono::milliseconds(after));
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
