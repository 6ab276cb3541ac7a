/*
 * Sends HTTP POSTs through libcurl on one worker thread and answers them on the main thread. Post
 * files the callback under an id and queues a Job; Core::Run turns jobs into Transfers, drives
 * them together on one multi handle and passes each outcome to Finish, whose queued task runs
 * Deliver to call the callbacks. Shutdown lets running transfers end until a deadline and delivers
 * what came back, while Stop drops everything unanswered. The mutex guards what both threads
 * change; the callbacks belong to the main thread and need no lock.
 */
#include "platform/desktop/CurlHttpClient.h"

#include "engine/ExceptionText.h"
#include "engine/Quote.h"

#include <curl/curl.h>
#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// curl polls at least this often, so a lost wake-up costs a second at most.
constexpr long kPollMilliseconds = 1000;

HttpResponse Failed(HttpFailure failure, std::string error) {
    HttpResponse response;
    response.failure = failure;
    response.error = std::move(error);
    return response;
}

// Header names are tokens; a line break or a NUL in a value would start a
// header, or a request, of its own.
bool Sendable(const HttpHeader& header) {
    static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
    if (header.name.empty()) return false;
    for (char c : header.name) {
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && kTokenMarks.find(c) == std::string_view::npos) return false;
    }
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return header.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Codes without a case of their own, a failed name lookup among them, become Other; the text from
// Result tells them apart.
HttpFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::Refused;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::TimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpFailure::Invalid;
        default:
            return HttpFailure::Other;
    }
}

// Never gives 0, which libcurl reads as its own default or as no limit: 0.0004 s rounds to 0 and
// becomes 1 ms.
long Milliseconds(double seconds) { return std::max(1L, std::lround(seconds * 1000.0)); }

// A duration that is not a positive number of seconds (or is absurdly long)
// takes the default, with a line that says so.
double Checked(double seconds, double fallback, std::string_view what, spdlog::logger& logger) {
    // NaN fails both comparisons and so takes the fallback too. The upper bound keeps the
    // milliseconds at or below 1e9, which fits a 32-bit long.
    if (seconds > 0 && seconds < 1e6) return seconds;
    logger.warn("HTTP client: {} of {} s is not a usable duration; {} s is used", what, seconds,
                fallback);
    return fallback;
}

// 0 is a wait too: none at all.
double CheckedShutdownWait(double seconds, spdlog::logger& logger) {
    if (seconds == 0) return 0;
    return Checked(seconds, CurlHttpClientOptions{}.shutdownWaitSeconds, "shutdown wait", logger);
}

CurlHttpClientOptions Checked(CurlHttpClientOptions options, spdlog::logger& logger) {
    const CurlHttpClientOptions defaults;
    options.connectTimeoutSeconds = Checked(
        options.connectTimeoutSeconds, defaults.connectTimeoutSeconds, "connect timeout", logger);
    options.totalTimeoutSeconds =
        Checked(options.totalTimeoutSeconds, defaults.totalTimeoutSeconds, "total timeout", logger);
    options.shutdownWaitSeconds = CheckedShutdownWait(options.shutdownWaitSeconds, logger);
    if (options.transfersAtOnce < 1) {
        logger.warn("HTTP client: {} transfers at once cannot run; 1 is used",
                    options.transfersAtOnce);
        options.transfersAtOnce = 1;
    }
    return options;
}

struct Job {
    std::uint64_t id;
    HttpRequest request;
};

// One POST on the client's thread: its easy handle and what the answer has brought so far.
class Transfer {
public:
    // Failure is kept in ready_ instead of thrown, so that Run can still answer the job by its id.
    Transfer(Job job, const CurlHttpClientOptions& options)
        : id_(job.id), request_(std::move(job.request)), maxAnswer_(options.maxAnswerBytes) {
        easy_ = curl_easy_init();
        ready_ = easy_ && Configure(options);
    }
    // The easy handle goes first because it still points at the header list. It must already be
    // out of the multi handle, which Run sees to before it destroys a Transfer.
    ~Transfer() {
        if (easy_) curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }
    // libcurl holds this object's address and pointers into its members, so it must stay where it
    // was built; Run keeps it behind a unique_ptr.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    std::uint64_t Id() const { return id_; }
    CURL* Easy() const { return easy_; }
    bool Ready() const { return ready_; }

    // Call it once, as it moves the answer out. CURLE_OK means that an answer arrived, whatever
    // its status: a 404 comes back with status 404 and its body, not as a failure.
    HttpResponse Result(CURLcode code) {
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            HttpResponse response;
            response.status = static_cast<int>(status);
            response.body = std::move(answer_);
            return response;
        }
        // Asked before the code is looked at: Receive's refusal reaches here as a plain write
        // error, which would hide the real reason.
        if (tooLarge_)
            return Failed(HttpFailure::Other,
                          fmt::format("the answer is longer than {} bytes", maxAnswer_));
        return Failed(FailureOf(code), error_[0] ? error_ : curl_easy_strerror(code));
    }

private:
    bool Configure(const CurlHttpClientOptions& options) {
        for (const HttpHeader& header : request_.headers) {
            // "Name:" alone would remove the header; "Name;" sends it empty.
            const std::string line =
                header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            if (!Append(line)) return false;
        }
        // Small JSON bodies: waiting for "100 Continue" would only cost a round trip.
        if (!Append("Expect:")) return false;
        bool ok = true;
        // After the first option that fails, the remaining ones are skipped and ok stays false.
        // libcurl does not copy the POST body, so request_ must live as long as the handle.
        auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
        };
        set(CURLOPT_PRIVATE, static_cast<void*>(this));
        set(CURLOPT_URL, request_.url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        // The environment's proxy settings would send loopback traffic elsewhere.
        set(CURLOPT_PROXY, "");
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, request_.body.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        set(CURLOPT_HTTPHEADER, headers_);
        set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds));
        set(CURLOPT_TIMEOUT_MS, Milliseconds(options.totalTimeoutSeconds));
        set(CURLOPT_WRITEFUNCTION, &Transfer::Receive);
        set(CURLOPT_WRITEDATA, static_cast<void*>(this));
        set(CURLOPT_ERRORBUFFER, error_);
        return ok;
    }

    bool Append(const std::string& line) {
        // A failed append returns null and leaves the old list intact, so headers_ is replaced
        // only on success and the destructor can still free it.
        curl_slist* appended = curl_slist_append(headers_, line.c_str());
        if (appended) headers_ = appended;
        return appended != nullptr;
    }

    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        // The limit itself is allowed: with a maximum of 10 and 8 bytes held, 2 more pass and 3
        // more end the transfer.
        if (transfer.answer_.size() + bytes > transfer.maxAnswer_) {
            transfer.tooLarge_ = true;
            return 0;  // curl ends the transfer
        }
        transfer.answer_.append(data, bytes);
        return bytes;
    }

    std::uint64_t id_;
    HttpRequest request_;
    std::size_t maxAnswer_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    bool ready_ = false;
    std::string answer_;
    bool tooLarge_ = false;
    char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace

// Shared by the client and the worker's lambda. Delivery tasks hold only a weak pointer, so a task
// that runs after the client is gone does nothing.
struct CurlHttpClient::Core : std::enable_shared_from_this<Core> {
    // Running starts queued posts. Draining refuses those still waiting and gives active transfers
    // until drainDeadline. Aborting ends the thread and discards results. Ended means that no
    // worker runs, after Shutdown or a failed setup, and posts are answered with ShutDown.
    enum class Phase { Running, Draining, Aborting, Ended };
    using Result = std::pair<std::uint64_t, HttpResponse>;

    Core(engine::MainThreadQueue& queue, std::shared_ptr<spdlog::logger> log, Options checked)
        : mainThread(queue),
          logger(std::move(log)),
          options(checked),
          shutdownWait(checked.shutdownWaitSeconds) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    // Run has detached its easy handles by now, and the multi handle has to go before libcurl's
    // global state.
    ~Core() {
        if (multi) curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    // From any thread: the result waits for the main thread, where one queued
    // task hands over everything that has come back since the last one.
    void Finish(std::uint64_t id, HttpResponse response) {
        {
            std::lock_guard lock(mutex);
            // Stop is about to clear the callbacks, so nobody is left to receive this.
            if (phase == Phase::Aborting) return;
            finished.emplace_back(id, std::move(response));
            // Only the first result since the last Deliver queues a task; later ones ride along
            // with it.
            if (std::exchange(deliveryPosted, true)) return;
        }
        mainThread.Post([weak = weak_from_this()] {
            if (auto core = weak.lock()) core->Deliver();
        });
    }

    // Runs on the main thread, from the queued task or directly from Shutdown. Results are swapped
    // out so that callbacks run without the mutex: a callback that calls Post would otherwise lock
    // it twice.
    void Deliver() {
        std::vector<Result> results;
        {
            std::lock_guard lock(mutex);
            results.swap(finished);
            // Cleared under the same lock as the swap, so a result that arrives just afterwards
            // queues a task of its own.
            deliveryPosted = false;
        }
        for (Result& result : results) {
            auto found = callbacks.find(result.first);
            if (found == callbacks.end()) continue;
            // Moved out and erased before the call, because the callback may Post again, and an
            // insertion can rehash the map and invalidate the iterator.
            HttpCallback done = std::move(found->second);
            callbacks.erase(found);
            // One failing callback must not cost the others their answer.
            try {
                done(result.second);
            } catch (...) {
                logger->error(
                    "an HTTP callback threw: {}",
                    engine::EscapeControl(engine::ExceptionText(std::current_exception())));
            }
        }
    }

    // The worker's loop. Each pass copies the shared state under the lock, starts jobs, lets curl
    // work, collects finished transfers and then sleeps in poll until there is traffic, a wake-up
    // or the timeout.
    void Run() {
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
        for (;;) {
            std::vector<Job> starting;
            std::deque<Job> refused;
            Phase now;
            Clock::time_point deadline;
            {
                std::lock_guard lock(mutex);
                now = phase;
                deadline = drainDeadline;
                // Cleared in the same locked step that reads the queue, so a later post sends a
                // new wake-up. Jobs left here for want of a place are taken when a transfer ends.
                wakeOwed = false;
                if (now == Phase::Running) {
                    // Jobs picked in this pass count towards the limit: with 4 allowed, 3 active
                    // and 2 waiting, one starts and one stays queued.
                    while (active.size() + starting.size() <
                               static_cast<std::size_t>(options.transfersAtOnce) &&
                           !waiting.empty()) {
                        starting.push_back(std::move(waiting.front()));
                        waiting.pop_front();
                    }
                } else {
                    refused.swap(waiting);
                }
            }
            if (now == Phase::Aborting) break;
            for (Job& job : refused) Finish(job.id, ShutDownResult());
            for (Job& job : starting) {
                auto transfer = std::make_unique<Transfer>(std::move(job), options);
                // The failed Transfer is destroyed at the end of this iteration; its id outlives
                // the moved job, so the caller still gets an answer.
                if (!transfer->Ready() ||
                    curl_multi_add_handle(multi, transfer->Easy()) != CURLM_OK) {
                    Finish(transfer->Id(),
                           Failed(HttpFailure::Other, "the transfer could not be set up"));
                    continue;
                }
                CURL* easy = transfer->Easy();
                // Keyed by the easy handle, since that is what curl's completion message carries.
                active.emplace(easy, std::move(transfer));
            }

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            bool freed = false;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                // The message dies with its handle.
                CURL* easy = message->easy_handle;
                const CURLcode code = message->data.result;
                auto found = active.find(easy);
                if (found == active.end()) continue;
                // The order matters: Result reads the easy handle, removal detaches it from the
                // multi handle, and erasing destroys the Transfer together with its handle.
                Finish(found->second->Id(), found->second->Result(code));
                curl_multi_remove_handle(multi, easy);
                active.erase(found);
                freed = true;
            }

            long timeout = kPollMilliseconds;
            // The deadline is checked after curl has worked and completions were collected, so
            // even a shutdown wait of 0 delivers answers that are ready in this pass.
            if (now == Phase::Draining) {
                if (active.empty()) break;
                const auto remaining =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (remaining.count() <= 0) {
                    for (auto& [easy, transfer] : active) Finish(transfer->Id(), ShutDownResult());
                    break;
                }
                // Sleeps no longer than the drain has left: with 300 ms remaining, the poll waits
                // 300 ms, not 1000.
                timeout = std::min<long>(timeout, static_cast<long>(remaining.count()));
            }
            // A freed place goes to the next post waiting before anything else.
            if (freed) continue;
            // A wake-up sent before this call is not lost; it makes the next poll return at once.
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(timeout), nullptr);
        }
        // Transfers cut off by a deadline or an abort are detached here, before the map destroys
        // them on leaving the function.
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
    }

    static HttpResponse ShutDownResult() {
        return Failed(HttpFailure::ShutDown, "the HTTP client shut down before an answer came");
    }

    // Set once, then read by both threads.
    engine::MainThreadQueue& mainThread;
    std::shared_ptr<spdlog::logger> logger;
    // The worker reads this copy without a lock, so it must not change. The adjustable shutdown
    // wait is therefore kept apart and reaches the worker only as drainDeadline.
    const Options options;
    CURLM* multi = nullptr;

    // The main thread's alone.
    double shutdownWait;
    std::unordered_map<std::uint64_t, HttpCallback> callbacks;
    std::uint64_t nextId = 1;
    // Set by Stop and never reset; Post and Shutdown check it first.
    bool stopped = false;

    // Shared, under the mutex.
    std::mutex mutex;
    Phase phase = Phase::Running;
    Clock::time_point drainDeadline;
    std::deque<Job> waiting;
    // A wake-up is on its way and the thread has not yet looked at `waiting`:
    // the posts of one frame cost one wake-up.
    bool wakeOwed = false;
    std::vector<Result> finished;
    bool deliveryPosted = false;
};

CurlHttpClient::CurlHttpClient(engine::MainThreadQueue& mainThread,
                               std::shared_ptr<spdlog::logger> logger, Options options) {
    Options checked = Checked(options, *logger);
    core_ = std::make_shared<Core>(mainThread, std::move(logger), checked);
    // Without a multi handle no thread starts. The phase Ended makes Post answer through Finish,
    // so callers still hear back.
    if (!core_->multi) {
        core_->logger->error("HTTP client: libcurl could not be set up; every post will fail");
        std::lock_guard lock(core_->mutex);
        core_->phase = Core::Phase::Ended;
        return;
    }
    thread_ = std::thread([core = core_] { core->Run(); });
}

CurlHttpClient::~CurlHttpClient() { Stop(); }

// Main thread only, as it touches callbacks and nextId without the lock. The callback is not
// called from here: even a request refused at once is answered through the main thread's queue.
void CurlHttpClient::Post(HttpRequest request, HttpCallback done) {
    Core& core = *core_;
    if (core.stopped) {
        // Answered all the same, in a frame; a world being torn down runs no task.
        core.mainThread.Post([done = std::move(done)] { done(Core::ShutDownResult()); });
        return;
    }
    const std::uint64_t id = core.nextId++;
    // Filed before the job is queued, so that an answer finds its callback however soon it comes.
    core.callbacks.emplace(id, std::move(done));
    for (const HttpHeader& header : request.headers) {
        if (!Sendable(header)) {
            core.Finish(id, Failed(HttpFailure::Invalid, fmt::format("the header {} cannot be sent",
                                                                     engine::Quote(header.name))));
            return;
        }
    }
    bool queued = false;
    bool wake = false;
    {
        std::lock_guard lock(core.mutex);
        if (core.phase == Core::Phase::Running) {
            core.waiting.push_back({id, std::move(request)});
            queued = true;
            // For two posts in a row, the first sends the wake-up and the second finds wakeOwed
            // already set, unless the worker has looked in between.
            wake = !core.wakeOwed;
            core.wakeOwed = true;
        }
    }
    if (!queued) {
        core.Finish(id, Core::ShutDownResult());
        return;
    }
    if (wake) curl_multi_wakeup(core.multi);
}

// Blocks the main thread for about shutdownWait at most. A second call, or one on a client whose
// thread never started, returns at once.
void CurlHttpClient::Shutdown() {
    Core& core = *core_;
    if (core.stopped || !thread_.joinable()) return;
    {
        std::lock_guard lock(core.mutex);
        core.phase = Core::Phase::Draining;
        core.drainDeadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(core.shutdownWait));
    }
    // Comes after the phase change, so the woken worker sees Draining instead of going back to
    // sleep.
    curl_multi_wakeup(core.multi);
    thread_.join();
    std::size_t unanswered = 0;
    {
        std::lock_guard lock(core.mutex);
        core.phase = Core::Phase::Ended;
        // Results gathered during the drain are still here, because Deliver runs on the thread
        // that was blocked in the join.
        for (const auto& [id, response] : core.finished)
            unanswered += response.failure == HttpFailure::ShutDown ? 1 : 0;
    }
    if (unanswered > 0)
        core.logger->info("HTTP client shut down; {} requests had no answer in time", unanswered);
    // Delivered directly, so callers have their answers before Shutdown returns. A task queued
    // earlier then finds nothing left.
    core.Deliver();
}

void CurlHttpClient::SetShutdownWait(double seconds) {
    core_->shutdownWait = CheckedShutdownWait(seconds, *core_->logger);
}

// Ends the client without calling the callbacks still waiting. After a Shutdown the thread is
// already joined, and only the clearing remains.
void CurlHttpClient::Stop() {
    Core& core = *core_;
    if (core.stopped) return;
    core.stopped = true;
    {
        std::lock_guard lock(core.mutex);
        core.phase = Core::Phase::Aborting;
        core.waiting.clear();
        core.finished.clear();
    }
    if (thread_.joinable()) {
        curl_multi_wakeup(core.multi);
        // A std::thread destroyed while joinable ends the program, so the worker must be joined
        // before thread_ goes.
        thread_.join();
    }
    core.callbacks.clear();
}

}  // namespace platform
