// The SDL_mixer backend, and the silent backend it falls back to when no
// sound device opens. Both keep the music state and the volumes, so the game
// reads the same values whichever runs.
#include <SDL.h>
#include <SDL_mixer.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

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

// Decodes effects on a thread of its own, so preloading them keeps off the
// first frame. Results are collected on the game's thread.
class EffectLoader {
public:
    struct Done {
        std::string name;
        Mix_Chunk* chunk;     // null when it cannot be decoded
        std::string error;
    };
    ~EffectLoader() { stop(); }
    void load(const std::string& name, const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!startThread()) {
            // No threads here (the web build): decode it now, on the caller's thread.
            done_.push_back(decode(name, path));
            return;
        }
        queue_.push_back({name, path});
        ++pending_;
        wake_.notify_one();
    }
    // What has been decoded since the last call; with `wait`, waits for
    // everything queued first.
    std::vector<Done> take(bool wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) idle_.wait(lock, [this] { return pending_ == 0; });
        std::vector<Done> out;
        out.swap(done_);
        return out;
    }
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
        for (Done& d : done_)
            if (d.chunk) Mix_FreeChunk(d.chunk);
        done_.clear();
    }

private:
    bool startThread() {
        if (thread_.joinable()) return true;
        if (noThreads_) return false;
        try {
            thread_ = std::thread([this] { work(); });
            return true;
        } catch (const std::system_error&) {
            noThreads_ = true;
            return false;
        }
    }
    static Done decode(const std::string& name, const std::string& path) {
        Done d{name, nullptr, ""};
        // The stream is closed here: SDL_mixer leaks it when decoding fails.
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            d.chunk = Mix_LoadWAV_RW(rw, 0);
            SDL_RWclose(rw);
        }
        if (!d.chunk) d.error = Mix_GetError();
        return d;
    }
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                // SDL keeps a thread's error text until told the thread ends.
                SDL_TLSCleanup();
                return;
            }
            auto [name, path] = queue_.front();
            queue_.pop_front();
            lock.unlock();
            Done d = decode(name, path);
            lock.lock();
            done_.push_back(std::move(d));
            if (--pending_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<std::string, std::string>> queue_;
    std::vector<Done> done_;
    int pending_ = 0;
    bool stopping_ = false, noThreads_ = false;
    std::thread thread_;
};

int mixerVolume(float v) {
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

class MixerAudio : public SilentAudio {
public:
    ~MixerAudio() override { end(); }

    // Queued for the loader thread; played before it is ready, it is waited for.
    void preloadEffect(const std::string& name) override {
        if (!open_) return (void)findSound(name);
        collect(false);
        if (chunks_.count(name) || loading_.count(name)) return;
        std::string path = findSound(name);
        if (path.empty()) {
            chunks_[name] = nullptr;
            return;
        }
        loading_.insert(name);
        loader_.load(name, path);
    }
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
        loader_.stop();
        loading_.clear();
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
        // SDL reads the variable itself when the user set it.
        const char* asked = std::getenv("SDL_AUDIODRIVER");
        if (!asked || !*asked) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no sound device (%s); sound is off", SDL_GetError());
            return false;
        }
        // At the pack's own rate and channels: nothing is resampled at load.
        if (Mix_OpenAudio(kPackRate, AUDIO_S16SYS, kPackChannels, 512) != 0) {
            log("audio: no sound device (%s); sound is off", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(16);
        open_ = true;
        return true;
    }

private:
    // Takes what the loader finished (all it has queued, with `wait`).
    void collect(bool wait) {
        if (loading_.empty()) return;
        for (EffectLoader::Done& d : loader_.take(wait)) {
            loading_.erase(d.name);
            chunks_[d.name] = d.chunk;
            if (!d.chunk && reportOnce(d.name))
                log("audio: cannot decode sound '%s': %s", d.name.c_str(), d.error.c_str());
        }
    }

    // Decoded once per name; a missing or bad file is remembered as null.
    Mix_Chunk* chunk(const std::string& name) {
        if (!open_) {
            findSound(name);
            return nullptr;
        }
        collect(loading_.count(name) > 0);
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
    std::set<std::string> loading_;   // queued on the loader, not collected yet
    EffectLoader loader_;
    Mix_Music* music_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioService> createMixerAudio() {
    auto mixer = std::make_unique<MixerAudio>();
    if (mixer->open()) return mixer;
    return std::make_unique<SilentAudio>();
}

}  // namespace engine
