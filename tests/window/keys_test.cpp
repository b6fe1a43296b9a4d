// Playing without a mouse in the real window: keyboard events and a virtual
// gamepad plugged in while the game runs, through SDL as a player's arrive.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include "app/run.h"
#include "app/window.h"
#include "engine/engine.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/GameScene.h"
#include "tests/window/display.h"

using testing_window::VirtualDisplay;

namespace {

// mkdtemp writes the chosen name over the X's in place, so pattern itself is the result; a failure
// gives an empty string.
std::string makeTempDir() {
    std::string pattern = "/tmp/gloam-keys-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

int runGame(const std::string& data) {
    // A run before in this process may have left the ring up.
    engine::Director::get().input().clear();
    std::vector<std::string> args = {"gloamhollow", "--data-dir", data, "--assets", GLOAM_TEST_ASSET_DIR};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The terminating null is left out of the count passed on: five arguments, six pointers. The
    // pointers refer to the strings in args, which must stay unchanged during the run.
    argv.push_back(nullptr);
    return app::runProgram(int(args.size()), argv.data());
}

// Sends one half of a key stroke, so a test can hold a key across several stages.
void pushKey(SDL_Window* window, SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Both halves enter the queue in the same frame, press first.
void tapKey(SDL_Window* window, SDL_Keycode key) {
    pushKey(window, key, true);
    pushKey(window, key, false);
}

std::string focusedFrame() {
    engine::Node* n = engine::Director::get().input().focus().focused();
    return n ? n->frameName() : "";
}

// Looks for the play button among the focus targets, whether or not the ring is on it.
bool menuShown() {
    for (engine::Node* n : engine::Director::get().input().focus().targets())
        if (n->frameName() == "play_btn.png") return true;
    return false;
}

// The board's layer once its round runs and takes keys.
InGameMainLayer* runningRound() {
    InGameMainLayer* l = InGameMainLayer::sharedScene();
    return l && l->isKeysEnabled() ? l : nullptr;
}

// Steps run in order, each once its condition holds, a few frames apart so
// the window has handed the last events to the game; the run ends after the
// last one, or after 30 s with `reached` short of the end.
struct Stage {
    // Shown in the failure message when the run stops before this stage.
    const char* name;
    std::function<bool()> ready;
    std::function<void(SDL_Window*)> act;
};

// The frame hook calls onFrame once a frame, and at most one stage acts per call. The count in
// reached doubles as the index of the next stage, so a test passes when it equals the number of
// stages.
struct Stages {
    std::vector<Stage> stages;
    size_t reached = 0;
    int frames = 0, waitUntil = 0;
    void onFrame(SDL_Window* window) {
        ++frames;
        // 1800 frames are 30 s at 60 frames a second. This check also keeps the indexing below in
        // range, and it repeats the quit event each frame until the program leaves its loop.
        if (reached == stages.size() || frames > 1800) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            return;
        }
        if (frames < waitUntil || !stages[reached].ready()) return;
        stages[reached++].act(window);
        // A stage that acts in frame 100 keeps the next from being tried before frame 106.
        waitUntil = frames + 6;
    }
    std::string next() const { return reached < stages.size() ? stages[reached].name : "(done)"; }
};

// For stages with no state to test, which rely on the six-frame gap alone.
bool always() { return true; }

}  // namespace

// Goes from the menu through the instruction pages into a round by keyboard alone, then moves the
// cursor, holds and releases a chain, pauses and resumes.
TEST(Keys, KeyboardEventsPlayFromTheMenuIntoARoundAndPauseIt) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1024, 900, false)) << display.error;
    std::string data = makeTempDir();
    auto key = [](SDL_Keycode k) { return [k](SDL_Window* w) { tapKey(w, k); }; };
    Stages s;
    // The first arrow key in the round brings up the cursor and the second moves it, to column 2.
    // Space is pressed and released in separate stages, so that the up arrow between them arrives
    // while the chain is held and takes the cursor to row 4.
    s.stages = {
        {"menu", menuShown, key(SDLK_DOWN)},
        {"ring on play", [] { return focusedFrame() == "play_btn.png"; }, key(SDLK_RETURN)},
        {"instructions", [] { return focusedFrame() == "arrow2_btn.png"; }, key(SDLK_RETURN)},
        {"page 2", always, key(SDLK_RETURN)},
        {"page 3", always, key(SDLK_KP_ENTER)},
        {"round", [] { return runningRound() != nullptr; }, key(SDLK_LEFT)},
        {"cursor shown", [] { return runningRound()->cursorShown; }, key(SDLK_LEFT)},
        {"cursor moved", [] { return runningRound()->cursorColumn == 2; },
         [](SDL_Window* w) { pushKey(w, SDLK_SPACE, true); }},
        {"chain held", [] { return runningRound()->cursorHeld; }, key(SDLK_UP)},
        {"held move", [] { return runningRound()->cursorRow == 4; },
         [](SDL_Window* w) { pushKey(w, SDLK_SPACE, false); }},
        {"released", [] { return !runningRound()->cursorHeld; }, key(SDLK_ESCAPE)},
        {"paused", [] { return GameScene::sharedScene()->pauseShown; }, key(SDLK_SPACE)},
        {"resumed", [] { return !GameScene::sharedScene()->pauseShown; }, [](SDL_Window*) {}},
    };
    // The hook refers to the local s, so it is cleared after the run, before s goes out of scope.
    app::setFrameHook([&](SDL_Window* w) { s.onFrame(w); });
    EXPECT_EQ(runGame(data), 0);
    app::setFrameHook({});
    EXPECT_EQ(s.reached, s.stages.size()) << "stuck before: " << s.next();
}

// Takes the same way into a round with a virtual pad that is attached once the menu is up, and
// detaches it before the program quits.
TEST(Keys, AGamepadPluggedInDuringTheGamePlaysAndPausesARound) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1024, 900, false)) << display.error;
    std::string data = makeTempDir();
    // Null until the plug-in stage has run. The lambdas capture it by reference because the stages
    // are built before the pad exists.
    SDL_Joystick* pad = nullptr;
    // Sets the button's state on the virtual pad; SDL turns it into an event when it next updates
    // its joysticks. Press and release therefore need stages of their own: both in one frame would
    // cancel out unseen.
    auto button = [&pad](SDL_GameControllerButton b, bool down) {
        return [&pad, b, down](SDL_Window*) { SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0); };
    };
    auto plugIn = [&pad](SDL_Window*) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Every button and axis present, so SDL maps them one to one.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        // One bit for each axis: SDL's six give (1 << 6) - 1 = 0x3F.
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "test pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        // If attaching or opening fails, pad stays null, the "plugged in" stage never becomes
        // ready and the run ends on the frame limit.
        if (index >= 0) pad = SDL_JoystickOpen(index);
    };
    Stages s;
    // The steps mirror the keyboard test, but the d-pad goes right, so the second press is
    // expected to reach column 4. Start both pauses and resumes.
    s.stages = {
        {"menu", menuShown, plugIn},
        {"plugged in", [&pad] { return pad != nullptr; }, button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)},
        {"d-pad up", always, button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false)},
        {"ring on play", [] { return focusedFrame() == "play_btn.png"; }, button(SDL_CONTROLLER_BUTTON_A, true)},
        {"a up", always, button(SDL_CONTROLLER_BUTTON_A, false)},
        {"instructions", [] { return focusedFrame() == "arrow2_btn.png"; }, button(SDL_CONTROLLER_BUTTON_A, true)},
        {"a up 2", always, button(SDL_CONTROLLER_BUTTON_A, false)},
        {"page 2", always, button(SDL_CONTROLLER_BUTTON_A, true)},
        {"a up 3", always, button(SDL_CONTROLLER_BUTTON_A, false)},
        {"page 3", always, button(SDL_CONTROLLER_BUTTON_A, true)},
        {"a up 4", always, button(SDL_CONTROLLER_BUTTON_A, false)},
        {"round", [] { return runningRound() != nullptr; }, button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)},
        {"right up", always, button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)},
        {"cursor shown", [] { return runningRound()->cursorShown; }, button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)},
        {"right up 2", always, button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)},
        {"cursor moved", [] { return runningRound()->cursorColumn == 4; }, button(SDL_CONTROLLER_BUTTON_START, true)},
        {"start up", always, button(SDL_CONTROLLER_BUTTON_START, false)},
        {"paused", [] { return GameScene::sharedScene()->pauseShown; }, button(SDL_CONTROLLER_BUTTON_START, true)},
        {"start up 2", always, button(SDL_CONTROLLER_BUTTON_START, false)},
        {"resumed", [] { return !GameScene::sharedScene()->pauseShown; },
         [&pad](SDL_Window*) {
             // Unplugged while the game runs.
             SDL_JoystickClose(pad);
             // Takes a device index rather than the open handle, so this relies on the pad being
             // the first joystick in SDL's list.
             SDL_JoystickDetachVirtual(0);
         }},
    };
    app::setFrameHook([&](SDL_Window* w) { s.onFrame(w); });
    EXPECT_EQ(runGame(data), 0);
    app::setFrameHook({});
    // Compares the stages acted on with the whole list, since a run cut short by the frame limit
    // can still exit with 0.
    EXPECT_EQ(s.reached, s.stages.size()) << "stuck before: " << s.next();
}
