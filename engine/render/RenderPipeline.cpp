#include "engine/render/RenderPipeline.h"

namespace engine {

void RenderFrame(Engine&) {}

}  // namespace engine
