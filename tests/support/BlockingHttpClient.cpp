/*
 * Sends HTTP requests through one libcurl handle and waits for each answer. The constructor sets
 * the options that hold for the handle's life; Get and Post both go through Exchange, which sets
 * those of a single call, and the callbacks fill the ClientAnswer on its stack. The handle keeps
 * its options and its connection between calls, so Exchange must renew each per-call option, and
 * two threads must not use one client at once.
 */
#include "support/BlockingHttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <new>
#include <stdexcept>

namespace testing_support {

namespace {

// Once per program, before any thread makes a handle.
void InitCurl() {
    // The static runs the initialisation once even when threads race to it. A failure is
    // remembered too, so later calls throw as well.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) throw std::runtime_error("libcurl would not initialise");
}

// curl may deliver a body in several pieces, hence the append. Returning any other number than the
// bytes received would make curl abort the transfer.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* answer) {
    static_cast<ClientAnswer*>(answer)->body.append(data, size * count);
    return size * count;
}

std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* answer) {
    auto& taken = *static_cast<ClientAnswer*>(answer);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A status line starts an answer's headers afresh, as after a "100 Continue".
    if (line.starts_with("HTTP/")) taken.headers.clear();
    // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "Host" and
    // "a:80". The status line "HTTP/1.1 200 OK" and the blank line that ends the headers have no
    // colon and are not stored.
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (value.starts_with(' ') || value.starts_with('\t')) value.remove_prefix(1);
        taken.headers.emplace_back(line.substr(0, colon), value);
    }
    return size * count;
}

// curl sends a request again, on a fresh connection, when a kept-alive one
// closes without an answer; here that is no answer, as a server that drops a
// request means it to be.
int OneAttempt(void* attempts, char*, char*, int, int) {
    // The count is 1 on the first request, which goes ahead, and 2 on a repeat, which is aborted;
    // Exchange then returns no answer. It depends on Exchange starting the count at 0 for each
    // call.
    return ++*static_cast<int*>(attempts) > 1 ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Append(const std::string& line) {
        // On failure curl returns null and leaves the old list as it was, so `list` is replaced
        // after the check and the destructor can still free it.
        curl_slist* appended = curl_slist_append(list, line.c_str());
        if (!appended) throw std::bad_alloc();
        list = appended;
    }
};

}  // namespace

std::string ClientAnswer::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The sizes are compared first because strncasecmp looks at name.size() characters at
        // most: "Content" would otherwise match "Content-Type".
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return "";
}

BlockingHttpClient::BlockingHttpClient(const std::string& host, int port,
                                       std::chrono::milliseconds connectTimeout,
                                       std::chrono::milliseconds timeout)
    : base_("http://" + (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" +
            std::to_string(port)) {
    InitCurl();
    CURL* easy = curl_easy_init();
    if (!easy) throw std::runtime_error("no libcurl handle");
    easy_ = easy;
    // Keeps curl from using signals for its timeouts, which would be unsuitable in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The environment's proxy settings would send loopback traffic elsewhere.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TakeBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TakeHeader);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OneAttempt);
}

BlockingHttpClient::~BlockingHttpClient() { curl_easy_cleanup(static_cast<CURL*>(easy_)); }

std::optional<ClientAnswer> BlockingHttpClient::Get(const std::string& path,
                                                    const HttpFields& headers) {
    return Exchange(path, headers, nullptr);
}

std::optional<ClientAnswer> BlockingHttpClient::Post(const std::string& path,
                                                     const HttpFields& headers,
                                                     const std::string& body,
                                                     const std::string& contentType) {
    HttpFields all = headers;
    all.emplace_back("Content-Type", contentType);
    return Exchange(path, all, &body);
}

std::optional<ClientAnswer> BlockingHttpClient::Exchange(const std::string& path,
                                                         const HttpFields& headers,
                                                         const std::string* body) {
    auto* easy = static_cast<CURL*>(easy_);
    HeaderList lines;
    for (const auto& [name, value] : headers)
        // "Name:" alone would remove the header; "Name;" sends it empty.
        lines.Append(value.empty() ? name + ";" : name + ": " + value);
    // A name with no value removes a header curl may add itself. Without "Expect: 100-continue" a
    // larger body is sent at once instead of after a wait for the server's go-ahead.
    lines.Append("Expect:");
    const std::string url = base_ + path;
    ClientAnswer answer;
    int attempts = 0;
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, static_cast<void*>(&attempts));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines.list);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&answer));
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(&answer));
    if (body) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl keeps this pointer and does not copy the body, so the caller's string must live
        // until the transfer ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        // Puts the handle back to GET; after an earlier Post it would otherwise still be set to
        // POST.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode code = curl_easy_perform(easy);
    // The list goes with this call; the handle must not point at it after.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    // This covers failed transfers, and a partly received answer is dropped. A status such as 404
    // is a completed transfer and is returned as an answer.
    if (code != CURLE_OK) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    return answer;
}

}  // namespace testing_support
