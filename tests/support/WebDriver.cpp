/*
 * Runs chromedriver as a child process and talks to it over loopback HTTP to control one headless
 * browser session. `Start` picks a port, spawns the driver with its log in a temporary folder,
 * polls `/status` until it is ready, then opens the session whose id prefixes the path of each
 * later command. `ValueOf` turns HTTP answers into either a JSON value or an error text. `Stop`
 * asks the driver to quit, then escalates to signals against its whole process group, and runs
 * before the folder is deleted.
 */
#include "support/WebDriver.h"

#include "support/BlockingHttpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kDriver = "/usr/bin/chromedriver";
constexpr const char* kBrowser = "/usr/bin/chromium";
constexpr auto kPause = std::chrono::milliseconds(25);

// A loopback port that was free a moment ago; 0 when none was.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The zeroed address leaves the port at 0, which asks the kernel to choose one; `getsockname`
    // then reads back the choice. If either call fails, `port` stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // The socket is already closed here so that the driver can bind the same port itself.
    return port;
}

// Starts `args` in a process group of its own, so that what it starts can
// be ended with it, writing to `log`; 0 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open of descriptor 1, since actions run in the order added; stderr then
    // shares the log file with stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id equals the child's pid, which is what lets `Stop` signal
    // the group with `-driver_`.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    // The pointers borrow from `args`, which outlives the spawn call; the null entry added
    // afterwards ends the list.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // `posix_spawn` returns an error number directly, zero on success, instead of setting `errno`.
    const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// True once `pid` has ended and is reaped, waiting up to `wait` for it.
bool Reap(pid_t pid, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as ended too. The
        // check comes before the deadline test, so even a zero `wait` polls once.
        if (ended == pid || (ended < 0 && errno == ECHILD)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPause);
    }
}

// The end of the driver's log, on one line, to say why it failed.
std::string LogTail(const std::filesystem::path& log) {
    std::string text = ReadFile(log);
    // Keeps the last 400 bytes: a log of 1,000 loses its first 600.
    if (text.size() > 400) text.erase(0, text.size() - 400);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text.empty() ? "(its log is empty)" : text;
}

// Builds the request body for `/session`. The profile lives under the given path, so the browser's
// state goes away with the temporary folder.
json NewSession(const std::filesystem::path& profile) {
    json args = json::array({"--headless", "--disable-gpu", "--user-data-dir=" + profile.string(),
                             "--window-size=1200,1000", "--no-first-run",
                             "--no-default-browser-check", "--no-proxy-server",
                             "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                             "--disable-background-networking", "--disable-component-update",
                             "--disable-default-apps", "--disable-extensions", "--disable-sync",
                             "--disable-breakpad", "--metrics-recording-only"});
    // Chromium refuses to run as root inside its sandbox.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    json body;
    body["capabilities"]["alwaysMatch"]["goog:chromeOptions"]["binary"] = kBrowser;
    body["capabilities"]["alwaysMatch"]["goog:chromeOptions"]["args"] = std::move(args);
    return body;
}

// The protocol's "value" of an answer, none with its message in `error`.
std::optional<json> ValueOf(const std::optional<ClientAnswer>& answer, std::string& error) {
    if (!answer) {
        error = "chromedriver gave no answer";
        return std::nullopt;
    }
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // `value` below becomes null.
    const json document = json::parse(answer->body, nullptr, false);
    const json value =
        document.is_object() && document.contains("value") ? document["value"] : json();
    // A null value still comes back as a filled optional, so commands that return nothing count as
    // successes.
    if (answer->status == 200) return value;
    // Prefers the protocol's own message and falls back to the first 300 bytes of the body when
    // there is none.
    error = "chromedriver answered " + std::to_string(answer->status) + ": " +
            (value.is_object() && value.contains("message") && value["message"].is_string()
                 ? value["message"].get<std::string>()
                 : answer->body.substr(0, 300));
    return std::nullopt;
}

}  // namespace

WebDriver::WebDriver(std::unique_ptr<TempDir> dir, pid_t driver)
    : dir_(std::move(dir)), driver_(driver) {}

// The members outlive this body, so the processes are stopped before `dir_` removes the log and
// profile they use.
WebDriver::~WebDriver() { Stop(); }

std::unique_ptr<WebDriver> WebDriver::Start(std::string& error, std::chrono::milliseconds wait) {
    if (::access(kDriver, X_OK) != 0 || ::access(kBrowser, X_OK) != 0) {
        error = std::string(kDriver) + " or " + kBrowser + " is missing (scripts/install-deps)";
        return nullptr;
    }
    // Taken before the spawn, so process start-up counts against the readiness deadline too.
    const auto deadline = Clock::now() + wait;
    auto dir = std::make_unique<TempDir>();
    const std::filesystem::path log = *dir / "chromedriver.log";
    const int port = FreeLoopbackPort();
    const pid_t pid = port ? Spawn({kDriver, "--port=" + std::to_string(port)}, log) : 0;
    if (!pid) {
        error = "cannot start " + std::string(kDriver);
        return nullptr;
    }
    // From here the object owns the process, and each early return below ends it through the
    // destructor.
    std::unique_ptr<WebDriver> driver(new WebDriver(std::move(dir), pid));
    driver->client_ =
        std::make_unique<BlockingHttpClient>("127.0.0.1", port, std::chrono::seconds(1), wait);
    for (;;) {
        auto status = driver->client_->Get("/status");
        const json ready =
            status && status->status == 200 ? json::parse(status->body, nullptr, false) : json();
        // The defaults make an answer without "value" or "ready" read as not ready, which leads to
        // another poll.
        if (ready.is_object() && ready.value("value", json::object()).value("ready", false)) break;
        int ended = 0;
        if (::waitpid(pid, &ended, WNOHANG) == pid) {
            // `waitpid` has just reaped the child, so the pid must be forgotten before the
            // destructor runs; otherwise `Stop` would signal an id that may be reused.
            driver->driver_ = 0;
            error = "chromedriver ended: " + LogTail(log);
            return nullptr;
        }
        if (Clock::now() >= deadline) {
            error = "chromedriver did not come up: " + LogTail(log);
            return nullptr;
        }
        std::this_thread::sleep_for(kPause);
    }
    const std::optional<json> session = ValueOf(
        driver->client_->Post("/session", {}, NewSession(driver->dir_->Path() / "profile").dump()),
        error);
    if (!session || !session->is_object() || !session->contains("sessionId") ||
        !(*session)["sessionId"].is_string()) {
        // When `session` is empty, `ValueOf` has already filled `error`; this covers a 200 answer
        // without a usable id. Both cases then get the log's tail appended.
        if (session) error = "chromedriver opened no session";
        error += ": " + LogTail(log);
        return nullptr;
    }
    driver->session_ = (*session)["sessionId"].get<std::string>();
    return driver;
}

std::optional<json> WebDriver::Command(const std::string& path, const json& body,
                                       std::string& error) {
    return ValueOf(client_->Post("/session/" + session_ + path, {}, body.dump()), error);
}

bool WebDriver::Navigate(const std::string& url, std::string& error) {
    // Only the presence of a value matters, since a successful navigation may carry null.
    return Command("/url", {{"url", url}}, error).has_value();
}

std::optional<json> WebDriver::Execute(const std::string& script, std::string& error) {
    // The protocol treats `script` as a function body, so it needs its own `return` to give back a
    // result; `args` is sent even when empty.
    return Command("/execute/sync", {{"script", script}, {"args", json::array()}}, error);
}

void WebDriver::Stop() {
    // Zero means no process is owned. Going on would be harmful, as `kill` with pid 0 signals the
    // caller's own process group.
    if (driver_ == 0) return;
    // The driver's own way out closes its browsers first.
    if (client_) client_->Get("/shutdown");
    client_.reset();
    // Waits grow more forceful in steps: 5 seconds for the requested shutdown, 2 after SIGTERM, 2
    // after SIGKILL, so about 9 seconds of reaping at worst.
    if (!Reap(driver_, std::chrono::seconds(5))) {
        ::kill(-driver_, SIGTERM);
        if (!Reap(driver_, std::chrono::seconds(2))) {
            ::kill(-driver_, SIGKILL);
            Reap(driver_, std::chrono::seconds(2));
        }
    }
    // What the driver started and left behind is still in its group.
    if (::kill(-driver_, 0) == 0) ::kill(-driver_, SIGKILL);
    // Makes a repeated `Stop` return at once.
    driver_ = 0;
}

}  // namespace testing_support
