#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {
// A held request gives up by itself, so a failed test cannot hang the server.
constexpr auto kLongestHold = std::chrono::seconds(10);
}  // namespace

std::string ReceivedRequest::Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

LocalHttpServer::LocalHttpServer() {
    server_.Post(R"(/status/(\d+))",
                 [this](const httplib::Request& request, httplib::Response& answer) {
                     Record(request);
                     answer.status = std::stoi(request.matches[1]);
                     answer.set_content("status " + std::string(request.matches[1]), "text/plain");
                 });
    server_.Post("/redirect", [this](const httplib::Request& request, httplib::Response& answer) {
        Record(request);
        answer.set_redirect("/status/200");
    });
    server_.Post(R"(/hold(/.*)?)",
                 [this](const httplib::Request& request, httplib::Response& answer) {
                     Record(request);
                     std::unique_lock lock(mutex_);
                     ++holding_;
                     mostHeld_ = std::max(mostHeld_, holding_);
                     changed_.notify_all();
                     changed_.wait_for(lock, kLongestHold, [this] { return released_; });
                     --holding_;
                     answer.set_content("held", "text/plain");
                 });
    // Registered last: the routes above come first.
    server_.Post(".*", [this](const httplib::Request& request, httplib::Response& answer) {
        Record(request);
        std::lock_guard lock(mutex_);
        auto found = answers_.find(request.path);
        if (found == answers_.end()) {
            answer.status = 404;
            return;
        }
        answer.status = found->second.first;
        answer.set_content(found->second.second, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server cannot bind a loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the server runs does nothing, and the thread would wait
    // in accept for good.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    Release();
    server_.stop();
    thread_.join();
}

void LocalHttpServer::Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    received_.push_back({request.method, request.path, request.headers, request.body});
}

int LocalHttpServer::Port() const { return port_; }

std::string LocalHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> LocalHttpServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void LocalHttpServer::Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool LocalHttpServer::WaitUntilHolding(int count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return holding_ >= count; });
}

int LocalHttpServer::MostHeldAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostHeld_;
}

void LocalHttpServer::SetAnswer(std::string path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[std::move(path)] = {status, std::move(body)};
}

int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a closed port");
    sockaddr_in address{};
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
