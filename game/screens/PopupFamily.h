// The life and power-up popups that the main menu, the results screen and the
// pause screen put over themselves before a new round.
//
// Each host screen keeps its own handlers (showLifeLessPopup, onUsePowerUps,
// onClosePopUp, ...); these functions build the popups' elements once, the
// differences between the three screens given by a Variant. Popup elements
// are children of the host, tagged as the hosts' handlers expect:
// life-less 200..205, life-over 300..304, power-up 300..323 (+ 36, 204).
//
//   popups::addLifeLessPopup(this, yOffset, {store, play, close});
//
// Depends on the engine, GameScene (the record) and m9Animation.
#pragma once
#include <set>
#include <string>

#include "engine/engine.h"

class m9Animation;

namespace popups {

// What sets the three popup families apart.
struct Variant {
    const char* lifeOverMessage;
    float coinsIconX;            // the coin icon of the power-up popup's coins line
    int frames[4];               // power-up animations 1..4: frame counts
    float delays[4];             // seconds per frame
};
extern const Variant kMenu, kResults, kPause;

// One of the four power-ups, by number 1..4.
struct PowerUp {
    const char* tile;            // image file of its tile
    const char* text;            // description
    engine::Size box;            // the description's box
    const char* animPrefix;      // frames of the animation played when it is taken
    const char* event;           // analytics event
    float tileY, iconY, textY, priceY, actionY;
    int tileTag, iconTag, textTag, priceTag, actionTag;  // -1: no tag
    float animY;
};
const PowerUp& powerUp(int n);

// The record's unlock flag, choice flag and price of power-up n (1..4).
bool isUnlocked(int n);
bool& choiceFlag(int n);
int price(int n);
bool anyUnlocked();

// The popups shown over `host` now ("LifeLessPopup", "LifeOverPopup",
// "PowerUpPopup"), told by the tags they were added with.
void popupsShown(const engine::Node* host, std::set<std::string>& out);

// Lives as the play buttons count them: owned infinite lives always leave a
// life to play with (3, so no life popup is offered).
int livesForPlay();

// The buttons of a life popup.
struct LifeButtons {
    engine::MenuHandler store, play, close;
};

void addLifeLessPopup(engine::Layer* host, float yOffset, const LifeButtons& buttons);
void addLifeOverPopup(engine::Layer* host, float yOffset, const Variant& v,
                      const LifeButtons& buttons);

// Builds the power-up popup; fills useButtons (by number - 1) and returns the
// popup's coins label.
engine::Label* addPowerPopup(engine::Layer* host, float yOffset, const Variant& v,
                             engine::MenuHandler use, engine::MenuHandler play,
                             engine::Weak<engine::ImageButton> useButtons[4]);

// A use button pressed: takes power-up n when the coins allow and it is not
// chosen yet (coins label, used mark, animation, analytics); always saves.
// Returns the animation started, or null.
m9Animation* takePowerUp(engine::Layer* host, int n, float yOffset, const Variant& v,
                         engine::Label* coinsLabel);

// The number a button was tagged with (-1 when the sender is no node).
int senderTag(engine::Ref* sender);

// Removes every child tagged first..last (with clean-up).
void removeTagged(engine::Node* parent, int first, int last);

// An image button alone in a menu at (x, y), added to parent.
engine::Menu* addButton(engine::Node* parent, engine::ImageButton* button, float x, float y,
                        int z, int tag = -1);

}  // namespace popups
