#pragma once

#include "engine/ServiceRegistry.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <vector>

namespace engine {

// Temporary images of one world (world.Services().GetOrCreate<RenderTexturePool>()).
// Released images are reused, contents and all, by a later request of the
// same size and format.
class RenderTexturePool {
public:
    RenderTexture& GetTemporary(int width, int height,
                                RenderTextureFormat format = RenderTextureFormat::Default);
    // Throws for an image that is not a live temporary of this pool.
    void ReleaseTemporary(RenderTexture& texture);
    // Temporaries handed out and not yet released.
    int LiveCount() const { return static_cast<int>(live_.size()); }

private:
    std::vector<std::unique_ptr<RenderTexture>> live_;
    std::vector<std::unique_ptr<RenderTexture>> free_;
};

}  // namespace engine
