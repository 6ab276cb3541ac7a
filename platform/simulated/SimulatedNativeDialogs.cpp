/*
 * Sends both kinds of dialog through Show, which logs the text and stores an owned copy tagged
 * with its kind. The calls return without waiting for anyone to dismiss the dialog.
 */
#include "platform/simulated/SimulatedNativeDialogs.h"

#include "engine/Quote.h"

#include <utility>

namespace platform {

SimulatedNativeDialogs::SimulatedNativeDialogs(std::shared_ptr<spdlog::logger> logger)
    : logger_(std::move(logger)) {}

void SimulatedNativeDialogs::ShowAlert(std::string_view title, std::string_view message) {
    Show(DialogKind::Alert, title, message);
}

void SimulatedNativeDialogs::ShowUpdatePrompt(std::string_view title, std::string_view message) {
    Show(DialogKind::UpdatePrompt, title, message);
}

const std::vector<ShownDialog>& SimulatedNativeDialogs::Shown() const { return shown_; }

void SimulatedNativeDialogs::Show(DialogKind kind, std::string_view title,
                                  std::string_view message) {
    // Any kind other than Alert is logged as an update prompt, so a new DialogKind needs its own
    // wording here.
    logger_->info("{} shown: {} {}", kind == DialogKind::Alert ? "alert" : "update prompt",
                  engine::Quote(title), engine::Quote(message, 200));
    shown_.push_back({kind, std::string(title), std::string(message)});
}

}  // namespace platform
