/*
 * Answers test requests by path, and holds some open by storing their reply callbacks. The
 * listener passes each request to Answer, which records it and then either replies, through Route
 * for ordinary paths, or puts the reply into held_. Release and the expiry thread get replies back
 * through Take and call them once the mutex is free. mutex_ guards the records, the set answers,
 * the held list and the flags; changed_ is signalled when the held list grows or shrinks and when
 * the server ends.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

namespace {

// A held request gives up by itself, so a failed test cannot hang the server.
constexpr auto kLongestHold = std::chrono::seconds(10);

server::HttpLimits Limits() {
    server::HttpLimits limits;
    // Held requests hold no thread; the others are answered at once.
    limits.threads = 2;
    return limits;
}

server::HttpAnswer Text(int status, std::string body) {
    return {.status = status, .body = std::move(body), .contentType = "text/plain"};
}

}  // namespace

LocalHttpServer::LocalHttpServer()
    : listener_(
          Limits(),
          [this](server::HttpRequest& request, server::HttpListener::Reply reply) {
              Answer(request, std::move(reply));
          },
          nullptr) {
    std::string error;
    // Port 0 lets the system pick a free port; Port() tells which.
    if (!listener_.Listen("127.0.0.1", 0, error))
        throw std::runtime_error("the test server cannot listen: " + error);
    // Started only after listening has succeeded: throwing with a running thread as a member would
    // end the program.
    expiry_ = std::thread([this] { Expire(); });
}

LocalHttpServer::~LocalHttpServer() {
    // Comes before Stop, so held clients get their answer while the listener still runs, and a
    // late hold request is answered instead of stored.
    Release();
    listener_.Stop();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        changed_.notify_all();
    }
    expiry_.join();
}

void LocalHttpServer::Answer(server::HttpRequest& request, server::HttpListener::Reply reply) {
    if (request.method != "POST") return reply({.status = 404});
    std::unique_lock lock(mutex_);
    // Recorded before any reply, so a client that has its answer can already find its request in
    // Received().
    received_.push_back(request);
    // "/hold" and "/hold/a" are held; "/holder" goes to Route.
    const bool hold = request.path == "/hold" || request.path.starts_with("/hold/");
    if (!hold || released_) {
        // Route locks the same mutex, which is not recursive, so it must be free by then.
        lock.unlock();
        return reply(hold ? Text(200, "held") : Route(request));
    }
    held_.push_back({std::move(reply), std::chrono::steady_clock::now() + kLongestHold});
    mostHeld_ = std::max(mostHeld_, static_cast<int>(held_.size()));
    changed_.notify_all();
}

server::HttpAnswer LocalHttpServer::Route(const server::HttpRequest& request) {
    const std::string_view path = request.path;
    constexpr std::string_view kStatus = "/status/";
    // "/status/503" passes and answers 503. "/status/" and "/status/5x" do not, and are looked up
    // among the set answers like other paths.
    if (path.starts_with(kStatus) && path.size() > kStatus.size() &&
        std::all_of(path.begin() + kStatus.size(), path.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string number(path.substr(kStatus.size()));
        return Text(std::stoi(number), "status " + number);
    }
    if (path == "/redirect") return {.status = 302, .headers = {{"Location", "/status/200"}}};
    std::lock_guard lock(mutex_);
    auto found = answers_.find(path);
    if (found == answers_.end()) return {.status = 404};
    return {.status = found->second.first, .body = found->second.second};
}

std::vector<LocalHttpServer::Held> LocalHttpServer::Take(bool all) {
    const auto now = std::chrono::steady_clock::now();
    // In order, so that the first held is the first due.
    const auto kept = std::stable_partition(
        held_.begin(), held_.end(), [&](const Held& held) { return !all && held.until > now; });
    std::vector<Held> taken(std::make_move_iterator(kept), std::make_move_iterator(held_.end()));
    held_.erase(kept, held_.end());
    if (!taken.empty()) changed_.notify_all();
    return taken;
}

void LocalHttpServer::Expire() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        std::vector<Held> due = Take(false);
        // The replies run without the mutex, so new requests and the test's own calls need not
        // wait for them.
        lock.unlock();
        for (Held& held : due) held.reply(Text(200, "held"));
        lock.lock();
        if (!due.empty()) continue;
        if (held_.empty()) {
            changed_.wait(lock);
        } else {
            // A copy: the list may grow while this waits.
            const auto first = held_.front().until;
            changed_.wait_until(lock, first);
        }
    }
}

int LocalHttpServer::Port() const { return listener_.Port(); }

std::string LocalHttpServer::Url(std::string_view path) const {
    return listener_.BaseUrl() + std::string(path);
}

std::vector<ReceivedRequest> LocalHttpServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void LocalHttpServer::Release() {
    std::vector<Held> held;
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        // The flag and the taking share one lock, so no request can be stored between them and
        // miss the release.
        held = Take(true);
    }
    for (Held& each : held) each.reply(Text(200, "held"));
}

bool LocalHttpServer::WaitUntilHolding(int count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Counts what is held now, not what was held earlier; MostHeldAtOnce keeps the peak.
    return changed_.wait_for(lock, limit, [&] { return static_cast<int>(held_.size()) >= count; });
}

int LocalHttpServer::MostHeldAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostHeld_;
}

void LocalHttpServer::SetAnswer(std::string path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier answer for the path. The status, redirect and hold routes are tried
    // first, so an answer set for one of them is not used.
    answers_[std::move(path)] = {status, std::move(body)};
}

int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a closed port");
    sockaddr_in address{};
    // The port stays 0, so bind picks a free one and getsockname writes it back into address.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!bound) throw std::runtime_error("no loopback port to close");
    return ntohs(address.sin_port);
}

}  // namespace testing_support
