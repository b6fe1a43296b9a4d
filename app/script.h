// The headless driver's script language: one command per line, '#' starts
// a comment.
//
//   wait SECONDS            advance the game by round(SECONDS * 60) steps
//   tap X Y                 down and up at design point (X, Y), one step apart
//   drag X1 Y1 X2 Y2 ...    down at the first point, one move per further
//                           point (one step each), up at the last
//   down X Y | move X Y | up X Y     one touch event, then one step
//   cancel X Y              the touch is lost (the window lost the pointer),
//                           then one step
//   back                    the device back key, then one step
//   key NAME | keydown NAME | keyup NAME    a keyboard key pressed and
//                           released (one step apart), pressed, released:
//                           up down left right tab backtab enter space
//                           escape backspace
//   pad NAME | paddown NAME | padup NAME    the same for a gamepad button:
//                           a b start dpup dpdown dpleft dpright
//   background | foreground the app leaves and returns
//   clock +SECONDS | clock -SECONDS | clock =EPOCH   move or set the wall clock
//   volume MUSIC EFFECTS    set both volumes, 0..1 (a recording starts with the
//                           ones the session restored)
//   shot FILE.png           render the current frame offscreen to a PNG
//   dump FILE.json          write the state dump
//   quit
//   record KEY=VALUE ...    the saved player record the run starts from
//                           (VALUE an integer, true or false); it replaces
//                           the data directory's record before the launch,
//                           so only at the top, before any other command
//
// parseScript reads a whole script first, so a bad line stops the run
// before anything happens; its error reads "script:LINE: message".
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/core/geometry.h"
#include "engine/scene/scene.h"

namespace app {

struct Command {
    enum class Kind {
        Wait, Tap, Drag, Down, Move, Up, Back, Background, Foreground,
        ClockAdd, ClockSet, Shot, Dump, Quit, Key, KeyDown, KeyUp, Cancel, Record, Volume
    };
    struct Saved {                    // one value of a Record
        std::string key;
        bool isBool = false;
        int64_t number = 0;           // the integer, or 0 / 1
    };
    Kind kind = Kind::Quit;
    int line = 0;                     // 1-based line in the script
    double value = 0;                 // seconds (Wait, ClockAdd), epoch (ClockSet), music (Volume)
    double value2 = 0;                // Volume: the effects
    std::vector<engine::Vec2> points; // design points of touch commands
    std::string path;                 // Shot and Dump
    engine::Key key = engine::Key::Press;  // Key, KeyDown, KeyUp (pad buttons too)
    std::vector<Saved> record;        // Record
};

// The longest single wait, in seconds (a week of game time).
constexpr double kMaxWaitSeconds = 7 * 24 * 3600.0;

// False with `error` = "script:LINE: message" at the first bad line.
bool parseScript(const std::string& text, std::vector<Command>& out, std::string& error);

// The command that presses or releases a key: "keydown enter", "padup start".
std::string keyCommand(engine::Key key, bool down);

// Steps a wait of `seconds` takes.
long long waitSteps(double seconds);

}  // namespace app
