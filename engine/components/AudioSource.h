#pragma once

#include "engine/Behaviour.h"
#include "engine/RecentRecords.h"

#include <string>

namespace engine {

// One sound that started playing, as heard: a muted source plays at volume 0.
struct PlayedSound {
    std::string clip;
    float pitch = 1;
    float volume = 1;
    bool oneShot = false;
    double time = 0;  // unscaled time of the frame it started in
};

// Plays clips by name. Nothing is heard; the latest sounds that started are
// recorded in `played`. Clips have no length here, so the clip plays until Stop.
class AudioSource : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<AudioSource>& type);

    std::string clip;
    float pitch = 1;
    float volume = 1;
    bool loop = false;
    bool mute = false;

    RecentRecords<PlayedSound> played;

    void Play();
    void Stop() { playing_ = false; }
    // Plays over whatever is playing, at the source's volume times volumeScale.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);
    bool IsPlaying() const { return playing_ && IsActiveAndEnabled(); }

private:
    bool Record(const std::string& clipName, float volumeScale, bool oneShot);

    bool playing_ = false;
};

}  // namespace engine
