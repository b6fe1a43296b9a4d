/*
 * Stands in for a sound backend: each request is appended to calls_ as a call name, a string
 * argument and a number, and no sound is made. Beside that log it tracks the music as playing_,
 * paused_ or neither, so pause and resume depend on what came before. Requests that change nothing
 * are still logged.
 */
#include "engine/audio/audio.h"

#include "engine/audio/volume.h"

namespace engine {

void RecordingAudio::preloadEffect(const std::string& name) {
    calls_.push_back({"preloadEffect", name, 0});
}

void RecordingAudio::playEffect(const std::string& name) {
    calls_.push_back({"playEffect", name, 0});
}

void RecordingAudio::stopAllEffects() {
    calls_.push_back({"stopAllEffects", "", 0});
}

void RecordingAudio::playBackgroundMusic(const std::string& name, bool loop) {
    // The loop flag goes into the numeric slot: 1 for looping, 0 for a single play.
    calls_.push_back({"playBackgroundMusic", name, loop ? 1.0f : 0.0f});
    music_ = name;
    playing_ = true;
    paused_ = false;
}

void RecordingAudio::stopBackgroundMusic() {
    calls_.push_back({"stopBackgroundMusic", "", 0});
    // Clearing paused_ too means a later resume finds nothing to restart.
    playing_ = paused_ = false;
}

void RecordingAudio::pauseBackgroundMusic() {
    calls_.push_back({"pauseBackgroundMusic", "", 0});
    if (playing_) {
        playing_ = false;
        paused_ = true;
    }
}

void RecordingAudio::resumeBackgroundMusic() {
    calls_.push_back({"resumeBackgroundMusic", "", 0});
    if (paused_) {
        paused_ = false;
        playing_ = true;
    }
}

void RecordingAudio::setBackgroundMusicVolume(float v) {
    // Clamping comes first, so the log holds the volume in force: a request for 1.5 is recorded as
    // 1.
    musicVolume_ = clampVolume(v);
    calls_.push_back({"setBackgroundMusicVolume", "", musicVolume_});
}

void RecordingAudio::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    calls_.push_back({"setEffectsVolume", "", effectsVolume_});
}

void RecordingAudio::end() {
    calls_.push_back({"end", "", 0});
    playing_ = paused_ = false;
}

}  // namespace engine
