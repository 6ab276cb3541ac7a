/*
 * Builds one world's loggers around a single shared distributing sink, so a sink added later also
 * receives lines from loggers handed out earlier. Levels are applied twice: on the loggers, to
 * drop lines early, and on the console sink.
 */
#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace engine {

std::vector<LogLine> LogCapture::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Takes no lock itself: Count locks the same non-recursive mutex.
bool LogCapture::Contains(std::string_view fragment) { return Count(fragment) > 0; }

int LogCapture::Count(std::string_view fragment) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// base_sink already holds mutex_ when it calls this, so locking here would deadlock. The message
// only views its text, hence the string copies.
void LogCapture::sink_it_(const spdlog::details::log_msg& msg) {
    lines_.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                      std::string(msg.payload.begin(), msg.payload.end())});
}

Logging::Logging()
    : sinks_(std::make_shared<spdlog::sinks::dist_sink_mt>()),
      console_(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {
    console_->set_pattern("[%n] %l: %v");
    console_->set_level(spdlog::level::info);
    sinks_->add_sink(console_);
}

std::shared_ptr<spdlog::logger> Logging::Get(std::string_view name) {
    auto found = loggers_.find(name);
    if (found != loggers_.end()) return found->second;
    auto logger = std::make_shared<spdlog::logger>(std::string(name), sinks_);
    logger->set_level(LoggerLevel());
    loggers_.emplace(std::string(name), logger);
    return logger;
}

std::shared_ptr<LogCapture> Logging::Capture() {
    auto capture = std::make_shared<LogCapture>();
    sinks_->add_sink(capture);
    // Must be set before ApplyLevel, which reads it through LoggerLevel. Loggers then pass trace
    // lines, while the console sink still filters at its own level.
    capturing_ = true;
    ApplyLevel();
    return capture;
}

void Logging::SetConsoleLevel(spdlog::level::level_enum level) {
    console_->set_level(level);
    ApplyLevel();
}

spdlog::level::level_enum Logging::LoggerLevel() const {
    return capturing_ ? spdlog::level::trace : console_->level();
}

void Logging::ApplyLevel() {
    for (auto& [name, logger] : loggers_) logger->set_level(LoggerLevel());
}

}  // namespace engine
