// A tile of the board: a sprite that knows its kind (colour 1..4, or a
// special tile's own number) and what it does when tapped.
//
//   Box* tile = Box::box("red", true, true);
//   layer->addChild(tile);
//
// The tiles' frames come from "In_Game.plist", which must be loaded first.
#pragma once
#include <string>

#include "engine/engine.h"

class m9Animation;

// What a tile does when tapped (its powerType): the game's own numbers, named
// once for the tiles, the board's special-tile code, the tests and the monkey.
inline constexpr int kPowerNone = 0;
inline constexpr int kPowerSuper = 1;
inline constexpr int kPowerBomb = 2;
inline constexpr int kPowerStar = 3;
inline constexpr int kPowerSameTile = 5;
inline constexpr int kPowerSplash = 6;
inline constexpr int kPowerTimer = 7;
inline constexpr int kPowerLane = 8;

class Box : public engine::Sprite {
public:
    // A tile of the named kind with powerType 0, not in a chain, untouched.
    static Box* box(const std::string& name, bool flag, bool animate);
    // Image, kind and decorations for a tile kind name; `flag` has no effect.
    void createBox(const std::string& name, bool flag, bool animate);

    int kind = 0;          // 1 red, 2 grey, 3 brown, 4 purple; specials 5..14 or 0
    int powerType = kPowerNone;  // one of the kPower constants above
    int inChain = 0;       // 1 while the tile is in the chain being drawn
    bool touched = false;  // the finger entered it during this gesture
    m9Animation* characterAnim = nullptr;      // a plain tile's character, a child
    engine::Sprite* superGlow[4] = {};         // a super tile's glow by colour - 1, a child at z -1
};
