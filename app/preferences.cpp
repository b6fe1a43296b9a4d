// Preferences kept in a settings store of their own; volumes as whole
// thousandths, so a slider's percentages come back exactly.
#include "app/preferences.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The keys under which the volumes stand in preferences.dat. After a rename the saved values would
// no longer be found and the default of 1000 would apply.
const char* kMusic = "MusicVolume";
const char* kEffects = "EffectsVolume";

// Rounds instead of truncating, so a float product just below a whole number, such as 349.99997,
// is kept as 350.
int toThousandths(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 1000.0f)); }
// Clamps again because the number comes from a file: 1500 reads as 1.0 and -5 as 0.
float fromThousandths(int n) { return float(std::clamp(n, 0, 1000)) / 1000.0f; }

// Hands every call to the real backend; volumes also go to the preferences.
class RememberingAudio : public engine::AudioService {
public:
    RememberingAudio(std::unique_ptr<engine::AudioService> inner, std::shared_ptr<Preferences> prefs)
        : inner_(std::move(inner)), prefs_(std::move(prefs)) {
        // Goes to inner_ directly and not through the setters below, so restoring the volumes
        // writes nothing back. The members are used because both parameters have been moved from.
        inner_->setBackgroundMusicVolume(prefs_->musicVolume());
        inner_->setEffectsVolume(prefs_->effectsVolume());
    }
    void preloadEffect(const std::string& name) override { inner_->preloadEffect(name); }
    void playEffect(const std::string& name) override { inner_->playEffect(name); }
    void stopAllEffects() override { inner_->stopAllEffects(); }
    void playBackgroundMusic(const std::string& name, bool loop) override {
        inner_->playBackgroundMusic(name, loop);
    }
    void stopBackgroundMusic() override { inner_->stopBackgroundMusic(); }
    void pauseBackgroundMusic() override { inner_->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override { inner_->resumeBackgroundMusic(); }
    void setBackgroundMusicVolume(float v) override {
        inner_->setBackgroundMusicVolume(v);
        // Saves what the backend reports after the call, not v itself, so the saved volume is the
        // one the backend took.
        prefs_->setMusicVolume(inner_->backgroundMusicVolume());
    }
    float backgroundMusicVolume() const override { return inner_->backgroundMusicVolume(); }
    void setEffectsVolume(float v) override {
        inner_->setEffectsVolume(v);
        prefs_->setEffectsVolume(inner_->effectsVolume());
    }
    float effectsVolume() const override { return inner_->effectsVolume(); }
    bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
    bool isMusicPaused() const override { return inner_->isMusicPaused(); }
    void end() override { inner_->end(); }

private:
    std::unique_ptr<engine::AudioService> inner_;
    std::shared_ptr<Preferences> prefs_;
};

}  // namespace

Preferences::Preferences(const std::string& dataDir) : store_(dataDir + "/preferences.dat") {}

float Preferences::musicVolume() const { return fromThousandths(store_.getInt(kMusic, 1000)); }
float Preferences::effectsVolume() const { return fromThousandths(store_.getInt(kEffects, 1000)); }

void Preferences::setMusicVolume(float v) {
    // Compares in thousandths, so going from 0.5 to 0.5001 (both 500) writes nothing. The has()
    // test makes sure a volume that was never saved is stored the first time, whatever its value.
    if (store_.has(kMusic) && store_.getInt(kMusic) == toThousandths(v)) return;
    store_.setInt(kMusic, toThousandths(v));
    store_.flush();
}

void Preferences::setEffectsVolume(float v) {
    if (store_.has(kEffects) && store_.getInt(kEffects) == toThousandths(v)) return;
    store_.setInt(kEffects, toThousandths(v));
    store_.flush();
}

WindowPlace Preferences::window() const {
    WindowPlace p;
    p.width = store_.getInt("WindowWidth");
    p.height = store_.getInt("WindowHeight");
    // A size must be positive to count, but 0 is a valid position, so for x and y only the
    // presence of the key can be tested.
    p.known = p.width > 0 && p.height > 0 && store_.has("WindowX") && store_.has("WindowY");
    p.x = store_.getInt("WindowX");
    p.y = store_.getInt("WindowY");
    p.fullscreen = store_.getBool("Fullscreen");
    return p;
}

void Preferences::setWindow(const WindowPlace& p) {
    WindowPlace old = window();
    // When p.known is false only the fullscreen flag is compared and written, and a place saved
    // earlier stays in the store. The has() test gets the flag written once even if it equals what
    // window() reports without it.
    bool same = old.fullscreen == p.fullscreen && store_.has("Fullscreen") &&
                (!p.known || (old.known && old.x == p.x && old.y == p.y && old.width == p.width &&
                              old.height == p.height));
    if (same) return;
    if (p.known) {
        store_.setInt("WindowX", p.x);
        store_.setInt("WindowY", p.y);
        store_.setInt("WindowWidth", p.width);
        store_.setInt("WindowHeight", p.height);
    }
    store_.setBool("Fullscreen", p.fullscreen);
    store_.flush();
}

std::unique_ptr<engine::AudioService> rememberVolumes(std::unique_ptr<engine::AudioService> inner,
                                                      std::shared_ptr<Preferences> prefs) {
    // prefs is shared, so the caller can go on using the same store for the window's place while
    // the wrapper saves volumes to it.
    return std::make_unique<RememberingAudio>(std::move(inner), prefs);
}

}  // namespace app
