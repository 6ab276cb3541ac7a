#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogLine {
    std::string logger;
    spdlog::level::level_enum level;
    std::string text;
};

// Keeps every line it receives so tests can assert on log output.
class LogCapture : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> Lines();
    bool Contains(std::string_view fragment);
    int Count(std::string_view fragment);
    void Clear();

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    std::vector<LogLine> lines_;
};

// The named loggers of one world. Loggers are not put in spdlog's global
// registry, so two worlds (two tests) never see each other's lines.
class Logging {
public:
    Logging();

    std::shared_ptr<spdlog::logger> Get(std::string_view name);

    // Starts capturing every logger of this world, at every level.
    std::shared_ptr<LogCapture> Capture();
    void SetConsoleLevel(spdlog::level::level_enum level);

private:
    // A line no sink takes is not even formatted: loggers stop at the
    // console's level unless a capture takes every line.
    spdlog::level::level_enum LoggerLevel() const;
    void ApplyLevel();

    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks_;
    std::shared_ptr<spdlog::sinks::sink> console_;
    bool capturing_ = false;
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers_;
};

}  // namespace engine
