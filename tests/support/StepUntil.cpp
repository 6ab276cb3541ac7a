/*
 * Steps the world by 0.01 s a frame, sleeping 5 ms between frames, until the condition holds, the
 * time limit passes or 2000 frames have run.
 */
#include "support/StepUntil.h"

#include <thread>

namespace testing_support {

bool StepUntil(engine::Engine& world, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
    constexpr int kMostFrames = 2000;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int frame = 0; frame < kMostFrames && !done(); ++frame) {
        if (std::chrono::steady_clock::now() > end) break;
        world.Step(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked again, since the last frame may have fulfilled it.
    return done();
}

}  // namespace testing_support
