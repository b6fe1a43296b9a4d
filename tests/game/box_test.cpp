// Tiles made from their kind names.
#include "game/board/Box.h"
#include "game/screens/m9Animation.h"
#include "tests/game/fixture.h"

namespace {

// Puts one bare layer into a running scene, so that the tiles from make() are in the tree the
// director steps and wait() moves their actions on.
class BoxTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The sheet has to be loaded before a tile is made, because the power tiles are looked up
        // in it by frame name. If loading fails, the assertion ends SetUp and gtest skips the test
        // body.
        ASSERT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist"));
        engine::Scene* scene = engine::Scene::create();
        layer_ = engine::Layer::create();
        scene->addChild(layer_);
        engine::Director::get().runWithScene(scene);
    }
    Box* make(const char* name, bool animate = true) {
        Box* tile = Box::box(name, true, animate);
        layer_->addChild(tile);
        return tile;
    }
    engine::Layer* layer_ = nullptr;
};

struct KindCase {
    const char* name;
    int kind;
    const char* frame;   // the sprite frame shown; null for the blank image
};

// A kind does not identify a tile. Super tiles share the kind of their plain colour,
// BigBombTileSilver and StarPowerTile are both 10, and TimerTile is 0, the same as an unknown
// name. The frame column is what tells such rows apart.
const KindCase kKinds[] = {
    {"red", 1, nullptr},
    {"grey", 2, nullptr},
    {"brown", 3, nullptr},
    {"purple", 4, nullptr},
    {"redSuper", 1, "POWERUPS/r_super.png"},
    {"greySuper", 2, "POWERUPS/b_super.png"},
    {"brownSuper", 3, "POWERUPS/y_super.png"},
    {"purpleSuper", 4, "POWERUPS/p_super.png"},
    {"laneClearer", 5, "POWERUPS/laneclear+.png"},
    {"bomberTile", 6, "POWERUPS/bomb.png"},
    {"BigBombTileRed", 7, "POWERUPS/r16.png"},
    {"BigBombTileBlue", 8, "POWERUPS/b16.png"},
    {"BigBombTileBrown", 9, "POWERUPS/y16.png"},
    {"BigBombTileSilver", 10, "POWERUPS/p16.png"},
    {"StarPowerTile", 10, "POWERUPS/laneclearx.png"},
    {"RedColorRemonedTile", 11, "POWERUPS/r_x.png"},
    {"BlueColorRemonedTile", 12, "POWERUPS/b_x.png"},
    {"YellowColorRemonedTile", 13, "POWERUPS/y_x.png"},
    {"PurpleColorRemonedTile", 14, "POWERUPS/p_x.png"},
    {"TimerTile", 0, "POWERUPS/timer.png"},
};

TEST_F(BoxTest, KindTable) {
    for (const KindCase& c : kKinds) {
        Box* tile = make(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tile->kind, c.kind);
        EXPECT_EQ(tile->powerType, kPowerNone);
        EXPECT_EQ(tile->inChain, 0);
        EXPECT_FALSE(tile->touched);
        if (c.frame) {
            EXPECT_EQ(tile->frameName(), c.frame);
        } else {
            EXPECT_EQ(tile->imageName(), "character_blank.png");
            EXPECT_EQ(tile->frameName(), "");
        }
        // An unknown name leaves the width at 0, so a positive width shows that the image or frame
        // was really found.
        EXPECT_GT(tile->getContentSize().width, 0);
    }
}

// An unknown name still gives a usable tile, not null: make() adds it to the layer like any other,
// but it has no picture, child or action.
TEST_F(BoxTest, UnknownNameHasNoImageAndKindZero) {
    Box* tile = make("orange");
    EXPECT_EQ(tile->kind, 0);
    EXPECT_EQ(tile->imageName(), "");
    EXPECT_EQ(tile->frameName(), "");
    EXPECT_EQ(tile->getContentSize().width, 0);
    EXPECT_TRUE(tile->getChildren().empty());
    EXPECT_EQ(tile->numberOfRunningActions(), 0u);
}

// The number in the character's frame name is not the kind: red is kind 1 and shows character4,
// grey is kind 2 and shows character3.
TEST_F(BoxTest, PlainTilesAnimateTheirCharacter) {
    Box* red = make("red");
    Box* grey = make("grey");
    ASSERT_NE(red->characterAnim, nullptr);
    ASSERT_NE(grey->characterAnim, nullptr);
    EXPECT_EQ(red->characterAnim->getParent(), red);
    ASSERT_NE(red->characterAnim->animSprite, nullptr);
    EXPECT_EQ(red->characterAnim->animSprite->frameName(), "char_anim/character4_01.png");
    EXPECT_EQ(grey->characterAnim->animSprite->frameName(), "char_anim/character3_01.png");

    // Three frames of 0.2 s for red, four for the others: at 0.65 s red is
    // round to its first frame, grey shows its fourth.
    wait(0.65);
    // 0.65 / 0.2 is 3.25, so three whole frames have passed. For red 3 mod 3 is index 0, frame 01;
    // for grey 3 mod 4 is index 3, frame 04. The moment lies between the changes at 0.6 s and 0.8
    // s, so rounding cannot tip it.
    EXPECT_EQ(red->characterAnim->animSprite->frameName(), "char_anim/character4_01.png");
    EXPECT_EQ(grey->characterAnim->animSprite->frameName(), "char_anim/character3_04.png");
    // For ever: still there much later.
    wait(5);
    EXPECT_EQ(red->characterAnim->getParent(), red);
}

TEST_F(BoxTest, WithoutAnimationPlainAndSuperTilesAreBare) {
    Box* plain = make("purple", false);
    Box* super = make("purpleSuper", false);
    EXPECT_EQ(plain->characterAnim, nullptr);
    EXPECT_TRUE(plain->getChildren().empty());
    for (engine::Sprite* glow : super->superGlow) EXPECT_EQ(glow, nullptr);
    EXPECT_TRUE(super->getChildren().empty());
}

// Grey is kind 2 and its glow sits in slot 1, with slot 0 left null. The glow is a child that
// turns 60 degrees a second, 30 after half a second, while the tile's own rotation stays 0.
TEST_F(BoxTest, SuperTileGlowSpinsBehindIt) {
    Box* tile = make("greySuper");
    ASSERT_NE(tile->superGlow[1], nullptr);
    EXPECT_EQ(tile->superGlow[0], nullptr);
    engine::Sprite* glow = tile->superGlow[1];
    EXPECT_EQ(glow->getParent(), tile);
    EXPECT_EQ(glow->getZOrder(), -1);
    EXPECT_EQ(glow->frameName(), "superpower_blue.png");
    wait(0.5);
    EXPECT_FLOAT_EQ(glow->getRotation(), 30);
    wait(0.5);
    EXPECT_FLOAT_EQ(glow->getRotation(), 60);
    EXPECT_FLOAT_EQ(tile->getRotation(), 0);
}

// Here the tile itself turns, unlike a super tile, where only the glow child does. Passing false
// for animate does not stop it.
TEST_F(BoxTest, TimerTileSpinsEvenWithoutAnimation) {
    Box* tile = make("TimerTile", false);
    EXPECT_EQ(tile->kind, 0);
    wait(1.0);
    EXPECT_FLOAT_EQ(tile->getRotation(), 60);
}

// Compares kinds only; no chain is played. The bomber has kind 6, and the names in the loop have
// kinds 0 to 5.
TEST_F(BoxTest, SpecialTilesChainOnlyWithTheirOwnKind) {
    EXPECT_EQ(make("greySuper")->kind, make("grey")->kind);
    int bomb = make("bomberTile")->kind;
    for (const char* other : {"red", "grey", "brown", "purple", "laneClearer", "TimerTile"})
        EXPECT_NE(make(other)->kind, bomb) << other;
}

}  // namespace
