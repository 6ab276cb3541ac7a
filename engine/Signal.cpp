#include "engine/Signal.h"

#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"

#include <spdlog/spdlog.h>

namespace engine::detail {

void ReportListenerFailure(std::string_view signal, std::exception_ptr error) {
    // Signals are raised on the main thread, inside the frame or host call of their world.
    Engine* world = Engine::CurrentOrNull();
    auto log = world ? world->Log("engine") : spdlog::default_logger();
    log->error("a listener of {} threw: {}", signal, ExceptionText(error));
}

}  // namespace engine::detail
