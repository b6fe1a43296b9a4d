// Which screens and popups show now, asked of the game itself (the monkey,
// the soak bot, the window benchmark). A screen says it is one by deriving
// from GameScreen as well as from its layer; a screen that puts popups over
// itself names them in popupsShown. The splash is the root layer's own.
//
//   class AboutLayer : public engine::Layer, public GameScreen { ... };
//
// A new screen derives from GameScreen and gets a row in allScreens()
// (Screens.cpp), so that long runs report when they never reach it.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

class GameScreen {
public:
    virtual ~GameScreen() = default;
    // The popups this screen shows over itself now.
    virtual void popupsShown(std::set<std::string>& out) const {}
};

namespace gamescreens {

// The screens shown now by class name ("MenuLayer", "PauseLayer", ...), the
// splash ("Splash") and the popups ("LifeLessPopup", "LifeOverPopup",
// "PowerUpPopup").
std::set<std::string> shown();
// How many of each screen class are up now (the splash and popups left out).
std::map<std::string, int> counts();
// Every screen and popup a long run must reach, in the order runs report.
const std::vector<std::string>& all();

}  // namespace gamescreens
