#pragma once

#include "support/TempDir.h"

#include <sys/types.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {

class BlockingHttpClient;

// Headless Chromium driven over the WebDriver protocol: /usr/bin/chromedriver
// on a free loopback port with one session, both ended with the object.
// The browser is kept from every address but the ones it is sent to: no
// proxy, no name resolution, none of its background traffic.
class WebDriver {
public:
    // None with a one-line `error` when the driver or its browser do not
    // come up within `wait`.
    static std::unique_ptr<WebDriver> Start(
        std::string& error, std::chrono::milliseconds wait = std::chrono::seconds(20));
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    // Opens `url` and returns once the page has loaded.
    bool Navigate(const std::string& url, std::string& error);
    // What the script's body returns, as the protocol gives it.
    std::optional<nlohmann::json> Execute(const std::string& script, std::string& error);

private:
    WebDriver(std::unique_ptr<TempDir> dir, pid_t driver);

    // The value of the session's command at `path`, none with `error`.
    std::optional<nlohmann::json> Command(const std::string& path, const nlohmann::json& body,
                                          std::string& error);
    void Stop();

    std::unique_ptr<TempDir> dir_;
    pid_t driver_;
    std::unique_ptr<BlockingHttpClient> client_;
    std::string session_;
};

}  // namespace testing_support
