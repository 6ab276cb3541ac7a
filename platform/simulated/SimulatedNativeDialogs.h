#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/NativeDialogs.h"

namespace platform {

enum class DialogKind { Alert, UpdatePrompt };

struct ShownDialog {
    DialogKind kind;
    std::string title;
    std::string message;

    bool operator==(const ShownDialog&) const = default;
};

// Dialogs nobody sees: each is logged and kept in the order shown, for a
// test or the host to read.
class SimulatedNativeDialogs : public NativeDialogs {
public:
    explicit SimulatedNativeDialogs(std::shared_ptr<spdlog::logger> logger);

    void ShowAlert(std::string_view title, std::string_view message) override;
    void ShowUpdatePrompt(std::string_view title, std::string_view message) override;

    const std::vector<ShownDialog>& Shown() const;

private:
    void Show(DialogKind kind, std::string_view title, std::string_view message);

    std::shared_ptr<spdlog::logger> logger_;
    std::vector<ShownDialog> shown_;
};

}  // namespace platform
