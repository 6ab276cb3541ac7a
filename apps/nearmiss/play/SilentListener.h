#pragma once

#include <memory>
#include <string>

namespace cli {

// A loopback port that takes connections and never answers, as a network
// that is there but carries nothing: every request to it waits out the
// client's timeout, so the game sees what a phone without network sees.
class SilentListener {
public:
    // None, with `error`, when no port can be had.
    static std::unique_ptr<SilentListener> Open(std::string& error);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::string Url() const;

private:
    SilentListener(int fd, int port) : fd_(fd), port_(port) {}

    int fd_;
    int port_;
};

}  // namespace cli
