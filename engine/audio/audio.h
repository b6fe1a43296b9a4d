// engine/audio: the audio service the game plays through.
//
// Effects are preloaded and played by name; background music loops, and can
// be stopped, paused and resumed (resume continues only paused music).
// Volumes run 0.0..1.0, both 1.0 at every launch; the getters return exactly
// the last value set. Backends: RecordingAudio keeps every call in order
// (tests, headless runs, the state dump); the SDL_mixer backend plays. A
// missing sound file logs once and stays silent. Sound names resolve through
// Files, so the alias table maps the game's names to the files the pack has.
// Depends on asset (Files), core's log and, for the mixer backend, SDL2_mixer.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioService {
public:
    virtual ~AudioService() = default;
    virtual void preloadEffect(const std::string& name) = 0;
    virtual void playEffect(const std::string& name) = 0;
    virtual void stopAllEffects() = 0;
    virtual void playBackgroundMusic(const std::string& name, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float v) = 0;
    virtual float backgroundMusicVolume() const = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float effectsVolume() const = 0;
    // Started and neither paused nor stopped.
    virtual bool isMusicPlaying() const = 0;
    virtual bool isMusicPaused() const = 0;
    virtual void end() = 0;
};

struct AudioCall {
    std::string call;   // "preloadEffect", "playEffect", "playBackgroundMusic", ...
    std::string name;   // the sound, where the call has one
    float value = 0;    // the volume set (clamped), or 1 for a looping music start
};

class RecordingAudio : public AudioService {
public:
    void preloadEffect(const std::string& name) override;
    void playEffect(const std::string& name) override;
    void stopAllEffects() override;
    void playBackgroundMusic(const std::string& name, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float v) override;
    float backgroundMusicVolume() const override { return musicVolume_; }
    void setEffectsVolume(float v) override;
    float effectsVolume() const override { return effectsVolume_; }
    bool isMusicPlaying() const override { return playing_; }
    bool isMusicPaused() const override { return paused_; }
    void end() override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    const std::string& music() const { return music_; }
    void clearCalls() { calls_.clear(); }

private:
    std::vector<AudioCall> calls_;
    std::string music_;
    bool playing_ = false, paused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
};

// The rate and channels the asset pack's sounds are made at; the mixer
// opens at them, so nothing is resampled when an effect loads.
constexpr int kPackRate = 22050;
constexpr int kPackChannels = 1;

// The SDL_mixer backend (at the pack's rate, effects decoded once per name
// on a thread of their own after preloadEffect(), music streamed). When no sound device opens it logs one line and returns a
// silent backend that still keeps the music state and the volumes.
std::unique_ptr<AudioService> createMixerAudio();

}  // namespace engine
