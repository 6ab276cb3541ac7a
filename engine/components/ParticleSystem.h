#pragma once

#include "engine/Component.h"

namespace engine {

// A particle emitter with nothing to draw: its state and what it was asked to
// emit are what the game can observe.
class ParticleSystem : public Component {
public:
    static void Describe(ComponentTypeBuilder<ParticleSystem>& type);

    // Particles per second while playing.
    float emissionRate = 10;
    // Particles asked for through Emit, in total.
    int emitted = 0;

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    void Emit(int count) { emitted += count; }

private:
    bool playing_ = false;
};

}  // namespace engine
