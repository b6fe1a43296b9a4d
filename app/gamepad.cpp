/*
 * Maps SDL input to the engine's keys along two paths. Keyboard and pad buttons go through
 * stateless switches, where an unused code gives nullopt. The left stick goes through
 * Gamepads::axis, which remembers a side for each pad and axis and reports a key only when that
 * side changes. Pads are filed under their joystick instance id; close uses the same id to find
 * the sides still pushed and hands back their keys, so the caller can release what would otherwise
 * stay down.
 */
#include "app/gamepad.h"

#include "engine/core/log.h"

namespace app {

using engine::Key;

std::optional<Key> keyForKeycode(SDL_Keycode sym, Uint16 mod) {
    switch (sym) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_TAB: return (mod & KMOD_SHIFT) ? Key::Previous : Key::Next;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return Key::Press;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return Key::Back;
    default: return std::nullopt;
    }
}

std::optional<Key> keyForPadButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_A: return Key::Press;
    case SDL_CONTROLLER_BUTTON_B: return Key::Back;
    case SDL_CONTROLLER_BUTTON_START: return Key::Start;
    default: return std::nullopt;
    }
}

Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void Gamepads::open(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        engine::log("gamepad: cannot open %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The device index serves for opening alone; later events name the pad by its instance id, so
    // that is the map key.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // opened twice: SDL counts, so give one back
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    engine::log("gamepad: %s plugged in", name ? name : "(no name)");
}

std::vector<Key> Gamepads::close(SDL_JoystickID id) {
    std::vector<Key> held;
    auto it = pads_.find(id);
    // An id that was never opened, or is already closed, gives an empty list.
    if (it == pads_.end()) return held;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    engine::log("gamepad: unplugged");
    // The stored side goes with the pad, and a centred axis (0) adds no key. On the Y axis SDL
    // counts downwards, so a negative side is Up.
    for (int a : {int(SDL_CONTROLLER_AXIS_LEFTX), int(SDL_CONTROLLER_AXIS_LEFTY)}) {
        auto s = stick_.find({id, a});
        if (s == stick_.end()) continue;
        if (s->second != 0) held.push_back(a == SDL_CONTROLLER_AXIS_LEFTX ? (s->second < 0 ? Key::Left : Key::Right)
                                                                          : (s->second < 0 ? Key::Up : Key::Down));
        stick_.erase(s);
    }
    return held;
}

std::optional<std::pair<Key, bool>> Gamepads::axis(const SDL_ControllerAxisEvent& e) {
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY) return std::nullopt;
    bool x = e.axis == SDL_CONTROLLER_AXIS_LEFTX;
    // Past half-way presses; back under a quarter releases, so a stick held
    // near the edge does not chatter.
    int& state = stick_[{e.which, e.axis}];
    // From rest, 17000 gives 1, a drop to 10000 keeps 1, and 7000 gives 0. Values from 8000 to
    // 16000 on either side keep the old state.
    int now = e.value > 16000 ? 1 : e.value < -16000 ? -1 : (e.value > -8000 && e.value < 8000) ? 0 : state;
    if (now == state) return std::nullopt;
    auto keyOf = [x](int side) { return x ? (side < 0 ? Key::Left : Key::Right) : (side < 0 ? Key::Up : Key::Down); };
    // One call can report one change only, so a swing from 17000 to -17000 on X returns Right
    // released here and stores 0.
    if (state != 0 && now != 0) {
        // Flung across the middle: release first, the next event presses.
        Key released = keyOf(state);
        state = 0;
        return std::make_pair(released, false);
    }
    int old = state;
    state = now;
    return now != 0 ? std::make_pair(keyOf(now), true) : std::make_pair(keyOf(old), false);
}

}  // namespace app
