/*
 * Turns a tile name into a ready sprite by way of one table row, which gives the kind number, the
 * image and the way the tile is built. Box::box makes the object, has createBox look up the row
 * and build the sprite by its look, then sets the power and chain state. Plain tiles carry their
 * character as an animated child, super tiles carry a spinning glow, and the timer tile spins
 * itself. The power type is left at none whatever the name, so code that wants a tile with a power
 * must set it after box returns.
 */
#include "game/board/Box.h"

#include "game/screens/m9Animation.h"

namespace {

// Gives a plain tile an image of its own, while the visible character is a child on top. placeTile
// spaces the board by the tile's content size, so this image's size matters for plain tiles.
constexpr const char* kBlank = "character_blank.png";
constexpr float kCharacterDelay = 0.2f;   // seconds per frame
// With kSpinDegrees this makes 60 degrees a second, a full turn in 6 seconds.
constexpr float kSpinSeconds = 0.5f;      // per 30 degrees
constexpr float kSpinDegrees = 30;

// Selects the branch of createBox that builds the sprite.
enum class Look { Plain, Super, Special, Timer };

// Columns a look does not use hold 0 or nullptr. A Super row needs a glow name, because createBox
// passes it on unchecked when the tile is animated.
struct TileKind {
    const char* name;
    int kind;
    Look look;
    const char* image;   // plain: the animation's base name; else a sprite frame
    int frames;          // plain: animation frames
    const char* glow;    // super: the glow's sprite frame
};

// In lookup order: the first equal name wins.
const TileKind kTileKinds[] = {
    {"red", 1, Look::Plain, "char_anim/character4_", 3, nullptr},
    {"grey", 2, Look::Plain, "char_anim/character3_", 4, nullptr},
    {"brown", 3, Look::Plain, "char_anim/character1_", 4, nullptr},
    {"purple", 4, Look::Plain, "char_anim/character2_", 4, nullptr},
    {"redSuper", 1, Look::Super, "POWERUPS/r_super.png", 0, "superpower_red.png"},
    {"greySuper", 2, Look::Super, "POWERUPS/b_super.png", 0, "superpower_blue.png"},
    {"brownSuper", 3, Look::Super, "POWERUPS/y_super.png", 0, "superpower_yellow.png"},
    {"purpleSuper", 4, Look::Super, "POWERUPS/p_super.png", 0, "superpower_voilet.png"},
    {"laneClearer", 5, Look::Special, "POWERUPS/laneclear+.png", 0, nullptr},
    {"bomberTile", 6, Look::Special, "POWERUPS/bomb.png", 0, nullptr},
    {"BigBombTileRed", 7, Look::Special, "POWERUPS/r16.png", 0, nullptr},
    {"BigBombTileBlue", 8, Look::Special, "POWERUPS/b16.png", 0, nullptr},
    {"BigBombTileBrown", 9, Look::Special, "POWERUPS/y16.png", 0, nullptr},
    {"BigBombTileSilver", 10, Look::Special, "POWERUPS/p16.png", 0, nullptr},
    {"StarPowerTile", 10, Look::Special, "POWERUPS/laneclearx.png", 0, nullptr},
    {"RedColorRemonedTile", 11, Look::Special, "POWERUPS/r_x.png", 0, nullptr},
    {"BlueColorRemonedTile", 12, Look::Special, "POWERUPS/b_x.png", 0, nullptr},
    {"YellowColorRemonedTile", 13, Look::Special, "POWERUPS/y_x.png", 0, nullptr},
    {"PurpleColorRemonedTile", 14, Look::Special, "POWERUPS/p_x.png", 0, nullptr},
    {"TimerTile", 0, Look::Timer, "POWERUPS/timer.png", 0, nullptr},
};

// Returns nullptr for an unknown name. The match is exact and case-sensitive. Kind numbers are not
// unique, since "red" and "redSuper" both give 1, so a name cannot be found back from a kind.
const TileKind* findKind(const std::string& name) {
    for (const TileKind& k : kTileKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// Makes a new action on each call, so every sprite runs its own. The turn is relative, so each
// repeat goes on from the angle the last one reached, without a jump.
engine::Action* spinForever() {
    return engine::RepeatForever::create(engine::RotateBy::create(kSpinSeconds, kSpinDegrees));
}

}  // namespace

// Never returns null for an unknown name: the tile then has kind 0 and no image, so callers must
// pass a name from the table.
Box* Box::box(const std::string& name, bool flag, bool animate) {
    Box* tile = engine::make<Box>();
    tile->createBox(name, flag, animate);
    tile->powerType = kPowerNone;
    tile->inChain = 0;
    tile->touched = false;
    return tile;
}

void Box::createBox(const std::string& name, bool flag, bool animate) {
    const TileKind* k = findKind(name);
    if (!k) return;  // no image, kind 0
    kind = k->kind;
    switch (k->look) {
    case Look::Plain:
        initWithFile(kBlank);
        // Without animation the tile shows only the blank image and characterAnim stays null,
        // which is why placeTile checks it before use.
        if (animate) {
            characterAnim = m9Animation::create();
            characterAnim->createAnimation(k->image, k->frames, kCharacterDelay, 0);
            addChild(characterAnim);
        }
        break;
    case Look::Super:
        initWithSpriteFrameName(k->image);
        if (animate) {
            engine::Sprite* glow = engine::Sprite::createWithSpriteFrameName(k->glow);
            glow->runAction(spinForever());
            // Kinds 1 to 4 map to slots 0 to 3, so red goes to slot 0 and purple to slot 3. A
            // Super row with any other kind would write outside the four-entry array.
            superGlow[k->kind - 1] = glow;
            addChild(glow, -1);
        }
        break;
    case Look::Special:
        initWithFile(kBlank);
        initWithSpriteFrameName(k->image);
        break;
    case Look::Timer:
        initWithSpriteFrameName(k->image);
        // Here the tile itself turns, whatever animate says, and any child added to it would turn
        // too. A super tile turns only its glow.
        runAction(spinForever());
        break;
    }
}
