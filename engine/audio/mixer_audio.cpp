// The SDL_mixer backend, and the silent backend it falls back to when no
// sound device opens. Both keep the music state and the volumes, so the game
// reads the same values whichever runs.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/asset/asset.h"
#include "engine/audio/audio.h"
#include "engine/audio/volume.h"
#include "engine/core/log.h"

namespace engine {

namespace {

class SilentAudio : public AudioService {
public:
    void preloadEffect(const std::string& name) override { findSound(name); }
    void playEffect(const std::string& name) override { findSound(name); }
    void stopAllEffects() override {}
    void playBackgroundMusic(const std::string& name, bool loop) override {
        findSound(name);
        playing_ = true;
        paused_ = false;
    }
    void stopBackgroundMusic() override { playing_ = paused_ = false; }
    void pauseBackgroundMusic() override {
        if (!playing_) return;
        playing_ = false;
        paused_ = true;
    }
    void resumeBackgroundMusic() override {
        if (!paused_) return;
        paused_ = false;
        playing_ = true;
    }
    void setBackgroundMusicVolume(float v) override { musicVolume_ = clampVolume(v); }
    float backgroundMusicVolume() const override { return musicVolume_; }
    void setEffectsVolume(float v) override { effectsVolume_ = clampVolume(v); }
    float effectsVolume() const override { return effectsVolume_; }
    bool isMusicPlaying() const override { return playing_; }
    bool isMusicPaused() const override { return paused_; }
    void end() override { playing_ = paused_ = false; }

protected:
    // The file for a sound name, or "" (logged once per name).
    std::string findSound(const std::string& name) {
        std::string path = Files::get().resolve(name);
        if (path.empty() && missing_.insert(name).second)
            log("audio: missing sound '%s'", name.c_str());
        return path;
    }
    bool reportOnce(const std::string& name) { return missing_.insert(name).second; }

    bool playing_ = false, paused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;

private:
    std::set<std::string> missing_;
};

// ALSA's library prints its errors to the terminal when it has no card to
// open, so it is tried only where the kernel lists one or a configuration
// may route it elsewhere.
bool alsaMayOpen() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos && !first.empty())
        return true;
    const char* home = std::getenv("HOME");
    std::ifstream system("/etc/asound.conf"), user(std::string(home ? home : "") + "/.asoundrc");
    return bool(system) || (home && user);
}

// The first of SDL's audio drivers that starts, in SDL's order, leaving out
// the ones that make no sound (disk, dummy) and ALSA without a card; "" for
// none. A driver the user named in SDL_AUDIODRIVER is taken as it is.
std::string chooseAudioDriver(std::string& why) {
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked && *asked) return asked;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        if (name == "disk" || name == "dummy") continue;
        // sndio without its server opens ALSA itself.
        bool viaAlsa = name == "alsa" || (name == "sndio" && !std::ifstream("/tmp/sndio/sock0"));
        if (viaAlsa && !alsaMayOpen()) continue;
        if (name == "dsp" && !std::ifstream("/dev/dsp")) continue;
        if (SDL_AudioInit(name.c_str()) == 0) {
            SDL_AudioQuit();
            return name;
        }
    }
    why = "no sound server and no sound card";
    return "";
}

int mixerVolume(float v) {
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

class MixerAudio : public SilentAudio {
public:
    ~MixerAudio() override { end(); }

    void preloadEffect(const std::string& name) override { chunk(name); }
    void playEffect(const std::string& name) override {
        if (Mix_Chunk* c = chunk(name)) Mix_PlayChannel(-1, c, 0);
    }
    void stopAllEffects() override {
        if (open_) Mix_HaltChannel(-1);
    }
    void playBackgroundMusic(const std::string& name, bool loop) override {
        if (!open_) return SilentAudio::playBackgroundMusic(name, loop);
        stopBackgroundMusic();
        std::string path = findSound(name);
        if (path.empty()) return;
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            if (reportOnce(name)) log("audio: cannot decode music '%s': %s", name.c_str(), Mix_GetError());
            return;
        }
        Mix_VolumeMusic(mixerVolume(musicVolume_));
        if (Mix_PlayMusic(music_, loop ? -1 : 1) == 0) playing_ = true;
    }
    void stopBackgroundMusic() override {
        SilentAudio::stopBackgroundMusic();
        if (!open_) return;
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    void pauseBackgroundMusic() override {
        if (open_ && isMusicPlaying()) Mix_PauseMusic();
        SilentAudio::pauseBackgroundMusic();
    }
    void resumeBackgroundMusic() override {
        if (open_ && paused_) Mix_ResumeMusic();
        SilentAudio::resumeBackgroundMusic();
    }
    void setBackgroundMusicVolume(float v) override {
        SilentAudio::setBackgroundMusicVolume(v);
        if (open_) Mix_VolumeMusic(mixerVolume(musicVolume_));
    }
    void setEffectsVolume(float v) override {
        SilentAudio::setEffectsVolume(v);
        if (open_) Mix_Volume(-1, mixerVolume(effectsVolume_));
    }
    // Music started without looping ends by itself.
    bool isMusicPlaying() const override {
        return playing_ && (!open_ || Mix_PlayingMusic());
    }
    void end() override {
        if (!open_) return SilentAudio::end();
        stopBackgroundMusic();
        Mix_HaltChannel(-1);
        for (auto& [name, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
        SilentAudio::end();
    }

    bool open() {
        std::string why;
        std::string driver = chooseAudioDriver(why);
        if (driver.empty()) {
            log("audio: no sound device (%s); sound is off", why.c_str());
            return false;
        }
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no sound device (%s); sound is off", SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("audio: no sound device (%s); sound is off", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(16);
        open_ = true;
        return true;
    }

private:
    // Decoded once per name; a missing or bad file is remembered as null.
    Mix_Chunk* chunk(const std::string& name) {
        if (!open_) {
            findSound(name);
            return nullptr;
        }
        auto it = chunks_.find(name);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = nullptr;
        std::string path = findSound(name);
        if (!path.empty()) {
            // The stream is closed here: SDL_mixer leaks it when decoding fails.
            if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
                c = Mix_LoadWAV_RW(rw, 0);
                SDL_RWclose(rw);
            }
            if (!c && reportOnce(name))
                log("audio: cannot decode sound '%s': %s", name.c_str(), Mix_GetError());
        }
        chunks_[name] = c;
        return c;
    }

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioService> createMixerAudio() {
    auto mixer = std::make_unique<MixerAudio>();
    if (mixer->open()) return mixer;
    return std::make_unique<SilentAudio>();
}

}  // namespace engine
