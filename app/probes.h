// What the monkey, the soak bot and the window benchmark see of the game:
// the screens and popups up now (asked of the game, game/shell/Screens.h),
// the buttons a finger can press, the board's cells.
#pragma once
#include <set>
#include <string>
#include <vector>
#include "engine/engine.h"

namespace app {

// The screens shown now, by class name ("MenuLayer", "PauseLayer", ...), the
// splash and the popups ("LifeLessPopup", "LifeOverPopup", "PowerUpPopup").
std::set<std::string> screensShown();
// Every screen a long run must reach.
const std::vector<std::string>& allScreens();

// A button the finger can press now, in design coordinates.
struct ButtonSpot {
    std::string image;   // the normal image's file or frame name
    engine::Rect rect;   // world space
};
std::vector<ButtonSpot> visibleButtons();

// The centre of a board cell in design coordinates; false when no round
// layer exists.
bool cellCentre(int column, int row, engine::Vec2& out);

}  // namespace app
