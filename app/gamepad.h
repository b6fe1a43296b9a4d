// Keyboard keys and gamepad buttons as the engine's keys, and the gamepads
// plugged in (SDL game controllers, opened and closed as they come and go).
//
//   arrows, d-pad, left stick    Up Down Left Right
//   Tab, Shift+Tab               Next, Previous
//   Enter, Space, A              Press
//   Escape, Backspace, B         the back key (handled by the window)
//   Start                        Start
#pragma once
#include <SDL.h>
#include <map>
#include <optional>
#include <utility>
#include <vector>
#include "engine/scene/scene.h"

namespace app {

// Key::Back for the back keys; nothing for keys the game does not use.
std::optional<engine::Key> keyForKeycode(SDL_Keycode sym, Uint16 mod);
std::optional<engine::Key> keyForPadButton(Uint8 button);

class Gamepads {
public:
    ~Gamepads();
    void open(int deviceIndex);
    // The keys this pad's stick was holding, to release them.
    std::vector<engine::Key> close(SDL_JoystickID id);
    // A stick pushed past the dead zone is a direction pressed, let back
    // into it released: (key, down), or nothing.
    std::optional<std::pair<engine::Key, bool>> axis(const SDL_ControllerAxisEvent& e);
    size_t count() const { return pads_.size(); }

private:
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    // Per pad and axis: -1, 0 or +1.
    std::map<std::pair<SDL_JoystickID, int>, int> stick_;
};

}  // namespace app
