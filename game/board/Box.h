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

class Box : public engine::Sprite {
public:
    // A tile of the named kind with powerType 0, not in a chain, untouched.
    static Box* box(const std::string& name, bool flag, bool animate);
    // Image, kind and decorations for a tile kind name; `flag` has no effect.
    void createBox(const std::string& name, bool flag, bool animate);

    int kind = 0;          // 1 red, 2 grey, 3 brown, 4 purple; specials 5..14 or 0
    int powerType = 0;     // 0 none, 1 super, 2 bomb, 3 star, 5 same-tile, 6 splash, 7 timer, 8 lane
    int inChain = 0;       // 1 while the tile is in the chain being drawn
    bool touched = false;  // the finger entered it during this gesture
    m9Animation* characterAnim = nullptr;      // a plain tile's character, a child
    engine::Sprite* superGlow[4] = {};         // a super tile's glow by colour - 1, a child at z -1
};
