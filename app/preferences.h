// The desktop program's own preferences: the music and effects volumes, the
// window's place and size, fullscreen. They live in "preferences.dat" beside
// the player record, in the settings store's format (written atomically; an
// unreadable file is set aside with one log line and the defaults apply), so
// the game's 19-key record stays as the game defines it.
//
//   auto prefs = std::make_shared<Preferences>(dataDir);
//   audio = rememberVolumes(createMixerAudio(), prefs);  // restores, then saves changes
//   WindowPlace place = prefs->window();
#pragma once
#include <memory>
#include <string>
#include "engine/audio/audio.h"
#include "engine/store/store.h"

namespace app {

// Where the window was, in screen coordinates (SDL window points).
struct WindowPlace {
    bool known = false;      // false: never saved, the program chooses
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

class Preferences {
public:
    // Reads DATA_DIR/preferences.dat now.
    explicit Preferences(const std::string& dataDir);
    // 0..1, 1 when never saved.
    float musicVolume() const;
    float effectsVolume() const;
    // Each saves at once when the value changed.
    void setMusicVolume(float v);
    void setEffectsVolume(float v);
    WindowPlace window() const;
    void setWindow(const WindowPlace& place);
    // Waits until what was saved is on disk.
    void sync() { store_.sync(); }
    const std::string& path() const { return store_.path(); }

private:
    engine::SettingsStore store_;
};

// The audio backend `inner`, set to the saved volumes now; every volume the
// game sets later is saved too.
std::unique_ptr<engine::AudioService> rememberVolumes(std::unique_ptr<engine::AudioService> inner,
                                                      std::shared_ptr<Preferences> prefs);

}  // namespace app
