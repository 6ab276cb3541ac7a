/*
 * Turns requests to play into entries in `played`, with no sound made. Play and PlayOneShot both
 * go through Record, which refuses with a warning when the source is inactive or the clip name is
 * empty.
 */
#include "engine/components/AudioSource.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

void AudioSource::Describe(ComponentTypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip)
        .Field("pitch", &AudioSource::pitch)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    // A refused Play leaves playing_ as it was, so a clip started earlier still counts as playing.
    if (Record(clip, 1, false)) playing_ = true;
}

// Leaves playing_ alone, so a one-shot never makes IsPlaying true.
void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    Record(clipName, volumeScale, true);
}

bool AudioSource::Record(const std::string& clipName, float volumeScale, bool oneShot) {
    // A device refuses these too; say so, since the sound is silently missing.
    if (!IsActiveAndEnabled()) {
        World().Log("audio")->warn("AudioSource on {} cannot play {} while disabled or inactive",
                                   Quote(Owner().name), Quote(clipName));
        return false;
    }
    if (clipName.empty()) {
        World().Log("audio")->warn("AudioSource on {} has no clip to play", Quote(Owner().name));
        return false;
    }
    // Volume 0.5 with a scale of 0.5 is recorded as 0.25, or as 0 when muted.
    played.Add(
        {clipName, pitch, mute ? 0 : volume * volumeScale, oneShot, World().Time().UnscaledTime()},
        World().RecordLimit());
    return true;
}

}  // namespace engine
