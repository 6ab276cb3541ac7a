#include "server/HttpListener.h"

#include <spdlog/logger.h>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// What a connection reads of its next request while it waits for it.
constexpr std::size_t kFirstRead = 4096;

std::string Text(beast::string_view view) { return std::string(view.data(), view.size()); }

int ThreadCount(int asked) {
    if (asked > 0) return asked;
    return std::max(8, static_cast<int>(std::thread::hardware_concurrency()) - 1);
}

// The answer to a connection over the cap: written without waiting, as it
// fits in any socket's buffer, so a client that reads nothing holds nothing.
const std::string& BusyAnswer() {
    static const std::string text = [] {
        const std::string body = R"({"error":"too many connections"})";
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }();
    return text;
}

// A parser's own complaint about the bytes, as opposed to the client going.
bool MalformedRequest(const error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (beast::iequals(key, beast::string_view(name.data(), name.size()))) return value;
    return "";
}

class Connection;

struct HttpListener::State {
    State(HttpLimits limits, ReplyingHandler handler, std::shared_ptr<spdlog::logger> log)
        : limits(limits),
          handler(std::move(handler)),
          log(log ? std::move(log) : std::make_shared<spdlog::logger>("http")),
          contexts(static_cast<std::size_t>(ThreadCount(limits.threads))) {
        for (auto& context : contexts) context = std::make_unique<asio::io_context>(1);
    }

    void Accept();
    void Accepted(tcp::socket socket);
    void Forget(Connection* connection);
    void Answer(HttpRequest& request, Reply reply);

    const HttpLimits limits;
    const ReplyingHandler handler;
    const std::shared_ptr<spdlog::logger> log;
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> refused{0}, timedOut{0}, oversized{0};

    std::mutex mutex;
    std::condition_variable forgotten;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
    bool atCap = false;
    // Replies the handler holds: what is left of the listener waits for them.
    std::size_t owedReplies = 0;
    std::condition_variable replied;

    // After what connections use, as a context destroys the connections its
    // pending handlers still hold; the acceptor's context before the others,
    // whose sockets its pending accept holds. The acceptor has a thread of its
    // own, so that no answer being made holds up a new connection.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> busy;
    std::size_t nextContext = 0;
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer retry{io};
    tcp::endpoint bound;
    int port = -1;
    std::vector<std::thread> threads;
};

// One client's connection: it waits for a request within the idle limit,
// reads it within the request deadline, has the handler answer it, holds
// the answer if asked to and writes it within the write limit, then waits
// again if the client keeps the connection alive. All of it runs on the one
// thread of its context.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpListener::State& state, tcp::socket socket)
        : state_(state), stream_(std::move(socket)) {
        error_code ignored;
        const tcp::endpoint peer = stream_.socket().remote_endpoint(ignored);
        peer_ = peer.address().to_string() + ":" + std::to_string(peer.port());
    }
    ~Connection() { state_.Forget(this); }

    asio::any_io_executor Executor() { return stream_.get_executor(); }
    void Start() { AwaitRequest(); }
    // The handler's answer, on the connection's thread; one that comes when
    // none is awaited (a second reply) is dropped.
    void Answered(HttpAnswer answer) {
        if (!awaiting_) return;
        awaiting_ = false;
        Hold(std::move(answer));
    }
    // At a stop, a held answer goes now and a connection without an answer
    // in hand is closed.
    void WindUp() {
        if (held_)
            hold_.cancel();
        else if (!answering_)
            Close();
    }

private:
    void AwaitRequest();
    void ReadRequest();
    void ReadBody(const error_code& headerError);
    void Read(const error_code& error);
    void Handle();
    void Hold(HttpAnswer answer);
    void Send(HttpAnswer answer);
    // Answers an error the connection itself caused, and closes it after.
    void Refuse(http::status status, std::string_view reason, const std::string& detail);
    void Write();
    void Close();

    HttpListener::State& state_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> answer_;
    asio::steady_timer hold_{stream_.get_executor()};
    std::string peer_;
    unsigned version_ = 11;
    bool keepAlive_ = false;
    bool answering_ = false;
    bool awaiting_ = false;
    bool held_ = false;
};

// The reply a handler holds for one connection: it brings the answer to the
// connection's thread, and the last copy to go answers 500 if none came.
class OwedReply {
public:
    OwedReply(HttpListener::State& state, std::shared_ptr<Connection> connection)
        : state_(state), connection_(std::move(connection)) {
        std::lock_guard lock(state_.mutex);
        ++state_.owedReplies;
    }
    ~OwedReply() {
        if (connection_)
            Give({.status = 500, .body = R"({"error":"internal error: no answer was made"})"});
        std::lock_guard lock(state_.mutex);
        --state_.owedReplies;
        state_.replied.notify_all();
    }
    OwedReply(const OwedReply&) = delete;
    OwedReply& operator=(const OwedReply&) = delete;

    void Give(HttpAnswer answer) {
        std::shared_ptr<Connection> connection = std::move(connection_);
        if (!connection) return;
        const asio::any_io_executor executor = connection->Executor();
        // At once when it is made on the connection's own thread.
        asio::dispatch(executor,
                       [connection = std::move(connection), answer = std::move(answer)]() mutable {
                           connection->Answered(std::move(answer));
                       });
    }

private:
    HttpListener::State& state_;
    std::shared_ptr<Connection> connection_;
};

void Connection::AwaitRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(state_.limits.headerBytes));
    parser_->body_limit(state_.limits.bodyBytes);
    // A client may send its next request before the last answer came.
    if (buffer_.size() > 0) return ReadRequest();
    stream_.expires_after(state_.limits.idle);
    stream_.async_read_some(
        buffer_.prepare(kFirstRead),
        [self = shared_from_this()](const error_code& error, std::size_t bytes) {
            // Idle past the limit, gone, or stopped: nothing was asked.
            if (error) return self->Close();
            self->buffer_.commit(bytes);
            self->ReadRequest();
        });
}

void Connection::ReadRequest() {
    stream_.expires_after(state_.limits.request);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](const error_code& error, std::size_t) {
                                self->ReadBody(error);
                            });
}

void Connection::ReadBody(const error_code& headerError) {
    if (headerError) return Read(headerError);
    // The caps bound a body with a length; a chunked one's size lines,
    // extensions and trailers would pass them all, and the game never sends one.
    if (parser_->chunked())
        return Refuse(http::status::length_required, "length required",
                      "a chunked body rather than one with a Content-Length");
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](const error_code& error, std::size_t) { self->Read(error); });
}

void Connection::Read(const error_code& error) {
    if (error == beast::error::timeout) {
        ++state_.timedOut;
        return state_.log->warn("{}: closed, its request took longer than {} ms", peer_,
                                state_.limits.request.count());
    }
    if (error == http::error::header_limit) {
        ++state_.oversized;
        return Refuse(http::status::request_header_fields_too_large, "headers too large",
                      "headers over " + std::to_string(state_.limits.headerBytes) + " bytes");
    }
    if (error == http::error::body_limit) {
        ++state_.oversized;
        return Refuse(http::status::payload_too_large, "body too large",
                      "a body over " + std::to_string(state_.limits.bodyBytes) + " bytes");
    }
    if (error && MalformedRequest(error))
        return Refuse(http::status::bad_request, "not HTTP", error.message());
    if (error) return Close();
    const auto& message = parser_->get();
    if (static_cast<std::size_t>(std::distance(message.begin(), message.end())) >
        state_.limits.headerFields) {
        ++state_.oversized;
        return Refuse(http::status::request_header_fields_too_large, "headers too many",
                      "more than " + std::to_string(state_.limits.headerFields) + " header fields");
    }
    Handle();
}

void Connection::Handle() {
    answering_ = true;
    http::request<http::string_body> message = parser_->release();
    version_ = message.version();
    keepAlive_ = message.keep_alive();
    HttpRequest request;
    request.method = Text(message.method_string());
    const beast::string_view target = message.target();
    request.path = Text(target.substr(0, target.find('?')));
    for (const auto& field : message)
        request.headers.emplace_back(Text(field.name_string()), Text(field.value()));
    request.body = std::move(message.body());
    // The time the answer takes is not the client's.
    stream_.expires_never();
    awaiting_ = true;
    auto owed = std::make_shared<OwedReply>(state_, shared_from_this());
    state_.Answer(request, [owed](HttpAnswer answer) { owed->Give(std::move(answer)); });
}

void Connection::Hold(HttpAnswer answer) {
    if (answer.hold.count() <= 0 || state_.stopping) return Send(std::move(answer));
    held_ = true;
    hold_.expires_after(answer.hold);
    // Sent when the time is up, or at once when a stop cancels the wait.
    hold_.async_wait(
        [self = shared_from_this(), answer = std::move(answer)](const error_code&) mutable {
            self->held_ = false;
            self->Send(std::move(answer));
        });
}

void Connection::Send(HttpAnswer answer) {
    if (answer.drop) return Close();
    answer_ = {};
    answer_.version(version_);
    answer_.result(static_cast<unsigned>(answer.status));
    if (!answer.body.empty()) answer_.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers) answer_.set(name, value);
    answer_.body() = std::move(answer.body);
    answer_.keep_alive(keepAlive_ && !state_.stopping);
    answer_.prepare_payload();
    Write();
}

void Connection::Refuse(http::status status, std::string_view reason, const std::string& detail) {
    state_.log->warn("{}: {}, answered {} and closed", peer_, detail, static_cast<int>(status));
    answering_ = true;
    answer_ = {};
    answer_.result(status);
    answer_.set(http::field::content_type, "application/json");
    answer_.body() = R"({"error":")" + std::string(reason) + R"("})";
    answer_.keep_alive(false);
    answer_.prepare_payload();
    Write();
}

void Connection::Write() {
    stream_.expires_after(state_.limits.write);
    http::async_write(
        stream_, answer_, [self = shared_from_this()](const error_code& error, std::size_t) {
            self->answering_ = false;
            if (error == beast::error::timeout) {
                ++self->state_.timedOut;
                self->state_.log->warn("{}: closed, it took no answer within {} ms", self->peer_,
                                       self->state_.limits.write.count());
                return;
            }
            if (error || !self->answer_.keep_alive() || self->state_.stopping) return self->Close();
            self->AwaitRequest();
        });
}

void Connection::Close() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
}

void HttpListener::State::Accept() {
    // Connections go to the contexts in turn, so each thread serves its share.
    asio::io_context& context = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(context, [this](const error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (error) {
            // Out of descriptors, say: trying again at once would only spin.
            log->warn("cannot accept a connection: {}; trying again shortly", error.message());
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](const error_code& waited) {
                if (!waited) Accept();
            });
            return;
        }
        Accepted(std::move(socket));
        Accept();
    });
}

void HttpListener::State::Accepted(tcp::socket socket) {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (connections.size() >= limits.connections) {
            ++refused;
            if (!atCap)
                log->warn("{} connections open, the most allowed: refusing more until one closes",
                          connections.size());
            atCap = true;
            error_code ignored;
            socket.non_blocking(true, ignored);
            socket.write_some(asio::buffer(BusyAnswer()), ignored);
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            return;
        }
        atCap = false;
        // Answers are small; waiting to fill a segment would cost a round trip each.
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        connection = std::make_shared<Connection>(*this, std::move(socket));
        connections.emplace(connection.get(), connection);
    }
    asio::post(connection->Executor(), [connection] { connection->Start(); });
}

void HttpListener::State::Forget(Connection* connection) {
    std::lock_guard lock(mutex);
    connections.erase(connection);
    forgotten.notify_all();
}

void HttpListener::State::Answer(HttpRequest& request, Reply reply) {
    try {
        handler(request, reply);
    } catch (const std::exception& failure) {
        log->error("answering {} {} failed: {}", request.method, request.path, failure.what());
        // Dropped if the handler replied before it failed.
        reply({.status = 500, .body = R"({"error":"internal error"})"});
    }
}

HttpListener::HttpListener(HttpLimits limits, Handler handler, std::shared_ptr<spdlog::logger> log)
    : HttpListener(
          limits,
          [handler = std::move(handler)](HttpRequest& request, const Reply& reply) {
              reply(handler(request));
          },
          std::move(log)) {}

HttpListener::HttpListener(HttpLimits limits, ReplyingHandler handler,
                           std::shared_ptr<spdlog::logger> log)
    : state_(std::make_unique<State>(limits, std::move(handler), std::move(log))) {}

HttpListener::~HttpListener() { Stop(); }

bool HttpListener::Listen(const std::string& address, int port, std::string& error) {
    State& state = *state_;
    if (state.port > 0) return true;
    error_code code;
    auto fail = [&] {
        error =
            "cannot listen on " + address + " port " + std::to_string(port) + ": " + code.message();
        error_code ignored;
        state.acceptor.close(ignored);
        return false;
    };
    tcp::resolver resolver(state.io);
    const auto found =
        resolver.resolve(address, std::to_string(port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, code);
    if (code) return fail();
    const tcp::endpoint endpoint = *found.begin();
    state.acceptor.open(endpoint.protocol(), code);
    if (code) return fail();
    // A restarted service can listen again while its last connections wind
    // down; a port another socket listens on stays refused.
    state.acceptor.set_option(asio::socket_base::reuse_address(true), code);
    if (!code) state.acceptor.bind(endpoint, code);
    // Clients connecting at once wait in the queue rather than retrying
    // after a second.
    if (!code) state.acceptor.listen(static_cast<int>(state.limits.connections), code);
    if (!code) state.bound = state.acceptor.local_endpoint(code);
    if (code) return fail();
    state.port = state.bound.port();
    state.Accept();
    state.threads.emplace_back([&state] { state.io.run(); });
    for (auto& context : state.contexts) {
        state.busy.push_back(asio::make_work_guard(*context));
        state.threads.emplace_back([&context = *context] { context.run(); });
    }
    return true;
}

int HttpListener::Port() const { return state_->port; }

std::string HttpListener::BaseUrl() const {
    const asio::ip::address address = state_->bound.address();
    const std::string host =
        address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return "http://" + host + ":" + std::to_string(Port());
}

bool HttpListener::Loopback() const { return state_->bound.address().is_loopback(); }

void HttpListener::Stop() {
    State& state = *state_;
    if (state.threads.empty()) return;
    state.stopping = true;
    asio::post(state.acceptor.get_executor(), [&state] {
        error_code ignored;
        state.acceptor.close(ignored);
        state.retry.cancel();
    });
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& [raw, connection] : state.connections)
            if (auto held = connection.lock()) open.push_back(std::move(held));
    }
    for (auto& connection : open)
        asio::post(connection->Executor(), [connection] { connection->WindUp(); });
    // Released outside the lock, which the last holder's goodbye takes.
    open.clear();
    {
        std::unique_lock lock(state.mutex);
        state.forgotten.wait_for(lock, state.limits.stopGrace,
                                 [&] { return state.connections.empty(); });
    }
    state.io.stop();
    for (auto& context : state.contexts) context->stop();
    for (std::thread& thread : state.threads) thread.join();
    state.threads.clear();
    std::unique_lock lock(state.mutex);
    state.replied.wait(lock, [&] { return state.owedReplies == 0; });
}

ConnectionCounts HttpListener::Counts() const {
    std::lock_guard lock(state_->mutex);
    return {.open = static_cast<std::int64_t>(state_->connections.size()),
            .refused = state_->refused,
            .timedOut = state_->timedOut,
            .oversized = state_->oversized};
}

}  // namespace server
