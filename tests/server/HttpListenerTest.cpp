/*
 * Runs a real HTTP listener on loopback sockets and checks its answers, its closing of
 * connections, its counters and its log. Listener holds a server on a free port with its log
 * captured, RawClient sends hand-written bytes, and SlowClients keeps a set of those connections
 * trickling from a thread of its own. A typical test sets limits small enough to reach quickly,
 * sends a request, reads until the service closes, then compares the bytes with the log or
 * Counts(). The service works on its own threads, so effects that may lag behind the client's view
 * are polled for a bounded time.
 */
#include "server/HttpListener.h"

#include "engine/Log.h"
#include "support/BlockingHttpClient.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;

// A client that sends exactly the bytes it is given, as slowly or as badly
// as a test wants.
class RawClient {
public:
    // A failed connect does not throw: the result is kept in connected_, and a later Send on the
    // unconnected socket returns false.
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A service that stops reading fails a send rather than hanging the test.
        timeval wait{.tv_sec = 5, .tv_usec = 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(fd_); }
    // The object owns the descriptor, and a copy would close the same one twice.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the whole test process. A send cut short by the timeout gives a partial count
        // or -1, so both come out as false. True means the kernel took the bytes, not that the
        // service read them.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What arrives until the service closes the connection or `limit` passes;
    // `closed` says which.
    std::string Receive(std::chrono::milliseconds limit, bool* closed = nullptr) {
        std::string received;
        const auto end = Clock::now() + limit;
        bool ended = false;
        while (!ended && Clock::now() < end) {
            pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
            // Worked out again on each pass, so that bytes arriving in pieces cannot stretch the
            // total wait beyond `limit`.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            // The cast truncates, so 0.4 ms left becomes 0, and the clock may even have passed
            // `end` since the loop's check. Raising the value to 1 avoids a negative timeout,
            // which poll takes as wait forever. A timeout or an interrupted poll goes back to the
            // loop condition.
            if (::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0)
                continue;
            char chunk[4096];
            const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed, because a peer that closes with unread input may reset the connection.
            if (got <= 0)
                ended = true;
            else
                received.append(chunk, static_cast<std::size_t>(got));
        }
        if (closed) *closed = ended;
        return received;
    }
    // Whether the service closes the connection within `limit`.
    bool ClosedWithin(std::chrono::milliseconds limit) {
        bool closed = false;
        // The bytes read here are thrown away, so a later Receive on this client will not see
        // them.
        Receive(limit, &closed);
        return closed;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Whether `holds` comes true within `limit`: the service may count a closed
// connection a moment after the client saw it close.
bool Eventually(const std::function<bool()>& holds, std::chrono::milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    while (!holds() && Clock::now() < end) std::this_thread::sleep_for(5ms);
    // Asked once more, so a condition that came true during the last sleep still counts. It is
    // also asked again after the loop saw it hold, so `holds` must be repeatable and stay true.
    return holds();
}

// A complete request with no body. It does not ask for a close, so under HTTP/1.1 the connection
// stays open after the answer.
constexpr const char* kGet = "GET /x HTTP/1.1\r\nHost: t\r\n\r\n";

// A listener on a free loopback port whose handler answers the path it was
// asked for, or what the test sets, with its log captured.
class Listener {
public:
    explicit Listener(server::HttpLimits limits = {},
                      server::HttpListener::Handler handler = Listener::Echo)
        : capture_(std::make_shared<engine::LogCapture>()),
          http_(limits, std::move(handler), std::make_shared<spdlog::logger>("http", capture_)) {
        // Port 0 lets the system pick a free port, which Port() then tells. A failed Listen
        // throws, so no test runs against a listener that is not there.
        std::string error;
        if (!http_.Listen("127.0.0.1", 0, error)) throw std::runtime_error(error);
    }

    static server::HttpAnswer Echo(server::HttpRequest& request) {
        return {.body = request.method + " " + request.path, .contentType = "text/plain"};
    }

    int Port() const { return http_.Port(); }
    server::HttpListener& Http() { return http_; }
    engine::LogCapture& Log() { return *capture_; }
    std::unique_ptr<testing_support::BlockingHttpClient> Client() const {
        return std::make_unique<testing_support::BlockingHttpClient>("127.0.0.1", Port());
    }

private:
    // Declared before http_, because the logger handed to http_ is built from it.
    std::shared_ptr<engine::LogCapture> capture_;
    server::HttpListener http_;
};

// Connections that each send the start of a request, then one more byte
// every `pace`, until they are destroyed.
class SlowClients {
public:
    // The header stops in the middle of the X-Slow value, and each further byte only lengthens
    // that value, so the request never becomes complete. All connections are made before the
    // thread starts, so clients_ no longer changes while the thread walks it.
    SlowClients(int port, int count, std::chrono::milliseconds pace) {
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<RawClient>(port));
            clients_.back()->Send("POST /x HTTP/1.1\r\nHost: t\r\nX-Slow: ");
        }
        thread_ = std::thread([this, pace] {
            while (!stop_) {
                // The result is ignored on purpose: some tests wait for the service to close these
                // connections, and the sends after that fail.
                for (auto& client : clients_) client->Send("s");
                std::this_thread::sleep_for(pace);
            }
        });
    }
    // The thread must be joined before the members go, since it uses clients_ and stop_. The wait
    // lasts up to one pace plus any send still blocked.
    ~SlowClients() {
        stop_ = true;
        thread_.join();
    }
    RawClient& operator[](std::size_t i) { return *clients_[i]; }

private:
    std::vector<std::unique_ptr<RawClient>> clients_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(HttpListenerTest, AnswersRequestsKeptAliveAndSentTogether) {
    Listener listener;
    auto client = listener.Client();
    for (int i = 0; i < 3; ++i) {
        // The query is not part of the path the handler sees, so the echoed body is "GET /a".
        auto answer = client->Get("/a?query=1");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "GET /a");
    }
    // A client may send its next request before the last answer came.
    RawClient raw(listener.Port());
    // The second request asks for a close, so Receive ends when both answers are in and does not
    // sit out its 5 s.
    ASSERT_TRUE(raw.Send(std::string(kGet) + "POST /b HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n"
                                             "Connection: close\r\n\r\n"));
    bool closed = false;
    const std::string received = raw.Receive(5s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_THAT(received, HasSubstr("GET /x"));
    EXPECT_THAT(received, HasSubstr("POST /b"));
}

TEST(HttpListenerTest, SlowClientsDoNotKeepOthersWaiting) {
    // More slow connections than threads, each well within its deadline.
    Listener listener({.request = 60s, .threads = 2});
    // If a connection held a thread while its request arrived, two of these twenty would take both
    // threads and the quick requests would go unanswered.
    SlowClients slow(listener.Port(), 20, 100ms);
    auto client = listener.Client();
    for (int i = 0; i < 20; ++i) {
        auto answer = client->Get("/quick");
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->body, "GET /quick");
    }
    EXPECT_FALSE(slow[0].ClosedWithin(10ms));
    // The 20 slow connections and the one the quick client keeps open.
    EXPECT_EQ(listener.Http().Counts().open, 21);
}

TEST(HttpListenerTest, ARequestPastItsDeadlineIsClosedHoweverSteadyItsBytes) {
    Listener listener({.request = 300ms});
    // About 15 bytes arrive within the 300 ms, so a timer restarted by each byte would never run
    // out.
    SlowClients slow(listener.Port(), 1, 20ms);
    EXPECT_TRUE(slow[0].ClosedWithin(10s));
    EXPECT_TRUE(
        Eventually([&] { return listener.Log().Contains("its request took longer than 300 ms"); }));
    EXPECT_EQ(listener.Http().Counts().timedOut, 1);
}

TEST(HttpListenerTest, AnIdleConnectionIsClosed) {
    Listener listener({.idle = 200ms});
    // Two kinds of idleness: a connection that never sent anything, and below one that was
    // answered and then sent no more.
    RawClient silent(listener.Port());
    EXPECT_TRUE(silent.ClosedWithin(10s));
    RawClient kept(listener.Port());
    ASSERT_TRUE(kept.Send(kGet));
    bool closed = false;
    EXPECT_THAT(kept.Receive(10s, &closed), StartsWith("HTTP/1.1 200"));
    EXPECT_TRUE(closed);
}

TEST(HttpListenerTest, OversizedRequestsAreRefusedAndClosed) {
    struct Case {
        const char* name;
        std::string request;
        const char* status;
        const char* logged;
    };
    // 2009 bytes in a single field, over the cap of 1024 while the field count stays below 8. The
    // 20 short fields below come to 170 bytes, so there the count alone is over.
    const std::string oneField = "X-Big: " + std::string(2000, 'b') + "\r\n";
    std::string manyFields;
    for (int i = 0; i < 20; ++i) manyFields += "X-" + std::to_string(i) + ": v\r\n";
    // The body case sends no body: announcing 5000 bytes against a cap of 4096 must be enough for
    // the 413.
    const std::vector<Case> cases = {
        {"header bytes", "GET /x HTTP/1.1\r\n" + oneField + "\r\n", "431", "headers over 1024"},
        {"header count", "GET /x HTTP/1.1\r\n" + manyFields + "\r\n", "431",
         "more than 8 header fields"},
        {"body", "POST /x HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", "413", "body over 4096"},
        {"not http", "NOT HTTP AT ALL\r\n\r\n", "400", "answered 400"},
    };
    Listener listener({.headerBytes = 1024, .headerFields = 8, .bodyBytes = 4096});
    for (const Case& c : cases) {
        RawClient client(listener.Port());
        ASSERT_TRUE(client.Send(c.request)) << c.name;
        bool closed = false;
        EXPECT_THAT(client.Receive(10s, &closed), StartsWith(std::string("HTTP/1.1 ") + c.status))
            << c.name;
        EXPECT_TRUE(closed) << c.name;
        EXPECT_TRUE(listener.Log().Contains(c.logged)) << c.name;
    }
    // The request that is not HTTP was answered 400 and does not count as oversized, which leaves
    // three of the four.
    EXPECT_EQ(listener.Http().Counts().oversized, 3);
}

// Each body would go on past the caps; the answer comes after the header,
// whatever follows it.
TEST(HttpListenerTest, AChunkedBodyIsRefusedUnread) {
    struct Case {
        const char* name;
        std::string body;
    };
    std::string longExtensions;
    // Each round adds 209 bytes for one byte of data, so 8 rounds make 1672 bytes on the wire but
    // a body of 8. A cap on the decoded body alone would not notice them.
    for (int i = 0; i < 8; ++i) longExtensions += "1;e=" + std::string(200, 'x') + "\r\na\r\n";
    std::string trailers = "0\r\n";
    for (int i = 0; i < 8; ++i) trailers += "X-Trailer: " + std::string(200, 't') + "\r\n";
    // The endless size line is a hexadecimal number of 2001 digits, far beyond any integer type,
    // so a service that tried to parse it would overflow.
    const std::vector<Case> cases = {
        {"well formed", "5\r\nhello\r\n0\r\n\r\n"},
        {"a size line without end", "1" + std::string(2000, '0')},
        {"an extension without end", "1;name=" + std::string(2000, 'x')},
        {"chunks with long extensions", longExtensions},
        {"trailers without end", trailers},
    };
    // With 60 s for a request, an answer within the 5 s below cannot come from the deadline.
    Listener listener({.request = 60s, .headerBytes = 1024, .bodyBytes = 4096});
    for (const Case& c : cases) {
        RawClient client(listener.Port());
        ASSERT_TRUE(client.Send(
            "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + c.body))
            << c.name;
        bool closed = false;
        EXPECT_THAT(client.Receive(5s, &closed), StartsWith("HTTP/1.1 411")) << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
    EXPECT_TRUE(listener.Log().Contains("a chunked body rather than one with a Content-Length"));
}

TEST(HttpListenerTest, AHeaderFloodIsCutOffAtTheCap) {
    Listener listener({.headerBytes = 16 * 1024});
    RawClient flood(listener.Port());
    flood.Send("GET /x HTTP/1.1\r\n");
    const std::string line = "X-Flood: " + std::string(1000, 'f') + "\r\n";
    // A line is 1011 bytes, so the 17th passes the cap of 16384. More may still be sent into the
    // socket buffers before the close is noticed, so the bound is loose: 100,000 lines are about
    // 101 MB, which the buffers do not hold.
    int sent = 0;
    while (sent < 100'000 && flood.Send(line)) ++sent;
    EXPECT_LT(sent, 100'000) << "the service kept reading headers";
    EXPECT_EQ(listener.Http().Counts().oversized, 1);
}

TEST(HttpListenerTest, ConnectionsOverTheCapAreAnswered503UntilOneCloses) {
    Listener listener({.connections = 3});
    std::vector<std::unique_ptr<RawClient>> held;
    // Accepted in the order they connect, so the three count before the next.
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawClient>(listener.Port()));
    // Sends nothing: the 503 comes for the connection itself, before any request.
    RawClient over(listener.Port());
    bool closed = false;
    EXPECT_THAT(over.Receive(10s, &closed), StartsWith("HTTP/1.1 503"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(listener.Log().Contains("3 connections open, the most allowed"));

    held.pop_back();
    std::optional<int> status;
    // The service may notice the closed connection a little late, so a 503 or no answer is tried
    // again with a new client, for about 2 s of sleeps. An empty status also compares unequal to
    // 200.
    for (int i = 0; i < 200 && status != 200; ++i) {
        auto answer = listener.Client()->Get("/again");
        status = answer ? std::optional<int>(answer->status) : std::nullopt;
        if (status != 200) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(status, 200);
    // At least one, because the retries above may have been refused too.
    EXPECT_GE(listener.Http().Counts().refused, 1);
}

TEST(HttpListenerTest, StopAnswersWhatIsHeldAndClosesWhatIsStillArriving) {
    std::atomic<bool> answered = false;
    // The handler returns at once, but its answer is held for up to 60 s. `answered` is declared
    // before the listener because the handler refers to it for as long as the listener lives.
    Listener listener({.request = 60s, .stopGrace = 5s}, [&](server::HttpRequest&) {
        answered = true;
        return server::HttpAnswer{.body = "held", .hold = 60s};
    });
    SlowClients slow(listener.Port(), 3, 50ms);
    RawClient waiting(listener.Port());
    ASSERT_TRUE(waiting.Send(kGet));
    for (int i = 0; i < 500 && !answered; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(answered);

    const auto begun = Clock::now();
    listener.Http().Stop();
    // Neither the 60 s hold nor the 60 s request deadline may be waited out, so Stop has to
    // release the held answer early and cut off the slow requests.
    EXPECT_LT(Clock::now() - begun, 5s);
    bool closed = false;
    const std::string answer = waiting.Receive(5s, &closed);
    EXPECT_THAT(answer, StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(answer, HasSubstr("held"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(slow[0].ClosedWithin(5s));
}

TEST(HttpListenerTest, ADroppedRequestGetsNoAnswerAndAFailingHandlerA500) {
    Listener listener({}, [](server::HttpRequest& request) -> server::HttpAnswer {
        if (request.path == "/throw") throw std::runtime_error("broken");
        return {.drop = true};
    });
    RawClient dropped(listener.Port());
    // kGet asks for /x, which takes the drop branch: the connection closes without a byte sent.
    ASSERT_TRUE(dropped.Send(kGet));
    bool closed = false;
    EXPECT_EQ(dropped.Receive(10s, &closed), "");
    EXPECT_TRUE(closed);

    auto answer = listener.Client()->Get("/throw");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_TRUE(listener.Log().Contains("answering GET /throw failed: broken"));
}

// A handler that replies later, from its own thread, holds up no other
// connection of its thread; a reply never made answers 500, a second is
// dropped, and a stop waits for the replies still owed.
TEST(HttpListenerTest, RepliesComeFromAnyThreadAndAStopWaitsForThoseOwed) {
    // The handler fills `owed` on the listener's thread while the test reads it on its own. Both
    // are declared before `http`, so they outlive the handler that refers to them.
    std::mutex mutex;
    std::vector<server::HttpListener::Reply> owed;
    server::HttpLimits limits;
    // With a single thread, the answer to /now while /later is still owed shows that a waiting
    // request does not occupy the thread.
    limits.threads = 1;
    server::HttpListener http(
        limits,
        [&](server::HttpRequest& request, server::HttpListener::Reply reply) {
            if (request.path == "/later") {
                std::lock_guard lock(mutex);
                owed.push_back(std::move(reply));
            } else if (request.path == "/twice") {
                reply({.body = "first"});
                reply({.body = "second"});
            } else if (request.path != "/never") {
                reply({.body = "now"});
            }
        },
        nullptr);
    std::string error;
    ASSERT_TRUE(http.Listen("127.0.0.1", 0, error)) << error;
    auto pending = [&] {
        std::lock_guard lock(mutex);
        return owed.size();
    };

    RawClient waiting(http.Port());
    ASSERT_TRUE(waiting.Send("GET /later HTTP/1.1\r\nHost: t\r\n\r\n"));
    ASSERT_TRUE(Eventually([&] { return pending() == 1; }));
    testing_support::BlockingHttpClient client("127.0.0.1", http.Port());
    auto now = client.Get("/now");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->body, "now");
    // The handler returns without calling its reply, which is destroyed with the handler's
    // parameters, and the client gets a 500.
    auto never = client.Get("/never");
    ASSERT_TRUE(never);
    EXPECT_EQ(never->status, 500);
    auto twice = client.Get("/twice");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->body, "first");

    // No lock is needed here, as no other /later request is under way to change the vector. The
    // used reply stays at index 0, which is why the next wait is for a size of 2.
    std::thread([&] { owed[0]({.body = "later"}); }).join();
    // The connection stays open after the answer, so this reads for the full 500 ms.
    EXPECT_THAT(waiting.Receive(500ms), HasSubstr("later"));

    RawClient last(http.Port());
    ASSERT_TRUE(last.Send("GET /later HTTP/1.1\r\nHost: t\r\n\r\n"));
    ASSERT_TRUE(Eventually([&] { return pending() == 2; }));
    std::atomic<bool> stopped = false;
    // Stop blocks while a reply is owed, so it runs on its own thread and the test stays free to
    // release that reply.
    std::thread stopping([&] {
        http.Stop();
        stopped = true;
    });
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(stopped);
    {
        std::lock_guard lock(mutex);
        // Destroys the second reply uncalled, which settles it like /never above and lets Stop
        // return.
        owed.clear();
    }
    stopping.join();
    EXPECT_TRUE(stopped);
}

TEST(HttpListenerTest, TellsItsAddressAsAUrlAndWhetherItIsLoopback) {
    struct Case {
        const char* bind;
        const char* host;
    };
    // An IPv6 address needs brackets in a URL to set its colons apart from the port's. "localhost"
    // may resolve to either family, so its URL is not compared, just that it is loopback.
    for (const Case& c :
         {Case{"127.0.0.1", "127.0.0.1"}, Case{"::1", "[::1]"}, Case{"localhost", nullptr}}) {
        server::HttpListener http({}, Listener::Echo, nullptr);
        std::string error;
        ASSERT_TRUE(http.Listen(c.bind, 0, error)) << error;
        if (c.host) {
            EXPECT_EQ(http.BaseUrl(),
                      "http://" + std::string(c.host) + ":" + std::to_string(http.Port()));
        }
        EXPECT_TRUE(http.Loopback()) << c.bind;
    }
    server::HttpListener http({}, Listener::Echo, nullptr);
    std::string error;
    EXPECT_FALSE(http.Listen("not-an-address", 0, error));
    // The reason after the colon depends on the system, so the comparison ends at the prefix.
    EXPECT_THAT(error, StartsWith("cannot listen on not-an-address port 0: "));
}

}  // namespace
