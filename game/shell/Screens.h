// Which screens and popups show now, asked of the game itself (the monkey,
// the soak bot, the window benchmark). A screen says it is one by deriving
// from GameScreen as well as from its layer; a screen that puts popups over
// itself names them in popupsShown. The splash is the root layer's own.
//
//   class AboutLayer : public engine::Layer, public GameScreen { ... };
//
// Every screen and popup puts itself on the list that long runs must reach,
// in its own file (the one with its create()), so they report when a run
// never reaches it:
//
//   static const gamescreens::Listed<AboutLayer> listed(110);
//   static const gamescreens::ListedName lifeLess("LifeLessPopup", 120);
//
// A screen file that nothing else uses may be left out of the program (the
// game is linked as a static library), and its registration with it.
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
// Every screen and popup a long run must reach, in the order runs report:
// by rank, then by name.
const std::vector<std::string>& all();

// Puts `name` on all() at `rank` (once, however often it is called).
void enlist(const std::string& name, int rank);

// A screen class on all(), by its class name. The ranks go in tens, about as
// a player meets the screens (the splash 10, the menu 20, a round 30, ...),
// so that a new one fits between two; all() lists the ranks in use.
template <class Screen>
struct Listed {
    explicit Listed(int rank) { enlist(engine::typeName(typeid(Screen)), rank); }
};
// The same for what is not a class of its own: the splash, the popups.
struct ListedName {
    ListedName(const char* name, int rank) { enlist(name, rank); }
};

}  // namespace gamescreens
