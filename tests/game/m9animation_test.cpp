// The frame animation node.
#include "game/screens/m9Animation.h"
#include "tests/game/fixture.h"

namespace {

// Runs the frame animation node on a bare scene, without launching the game. SetUp loads the sheet
// and builds the layer before dust() adds a node to it; a failed sheet load ends the test there.
// At 0.05 s a frame, 24 frames take 1.2 s a pass, and the timing tests check a little before and
// after the computed end.
class M9AnimationTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithFile("dust.plist"));
        engine::Scene* scene = engine::Scene::create();
        layer_ = engine::Layer::create();
        scene->addChild(layer_);
        engine::Director::get().runWithScene(scene);
    }
    // A repeat of 0 runs without end; a positive one is the number of passes.
    m9Animation* dust(int repeat) {
        m9Animation* a = m9Animation::create();
        a->createAnimation("Pdust_", 24, 0.05f, repeat);
        a->setAnimPosition(308, 546);
        layer_->addChild(a, 105);
        return a;
    }
    engine::Layer* layer_ = nullptr;
};

TEST_F(M9AnimationTest, FrameNamesHaveTwoDigitsBelowTen) {
    EXPECT_EQ(m9Animation::frameName("Pdust_", 1), "Pdust_01.png");
    EXPECT_EQ(m9Animation::frameName("Pdust_", 9), "Pdust_09.png");
    EXPECT_EQ(m9Animation::frameName("Pdust_", 10), "Pdust_10.png");
    // The prefix keeps its own zeros, and no padding is added to a number of two digits.
    EXPECT_EQ(m9Animation::frameName("starEff00", 22), "starEff0022.png");
    // The names match what the sheet ships.
    for (int i = 1; i <= 24; ++i)
        EXPECT_TRUE(engine::SpriteFrameCache::get().hasFrame(m9Animation::frameName("Pdust_", i)))
            << i;
}

TEST_F(M9AnimationTest, SpriteShowsTheFramesInOrder) {
    m9Animation* a = dust(1);
    engine::Sprite* s = a->animSprite;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTag(), 555);
    EXPECT_EQ(s->getParent(), a);
    EXPECT_EQ(s->getPosition().x, 308);
    EXPECT_EQ(s->getPosition().y, 546);
    EXPECT_EQ(s->frameName(), "Pdust_01.png");
    // Nine delays end at 0.45 s, where the tenth frame starts; the extra 0.02 s lands inside it.
    wait(0.05 * 9 + 0.02);
    EXPECT_EQ(s->frameName(), "Pdust_10.png");
}

TEST_F(M9AnimationTest, FiniteAnimationRemovesItself) {
    m9Animation* a = dust(2);
    // A weak reference doesn't keep the node alive, so it turns null once the animation has
    // removed itself.
    engine::Weak<m9Animation> alive(a);
    wait(2 * 24 * 0.05 - 0.1);
    ASSERT_TRUE(alive);
    EXPECT_EQ(a->getParent(), layer_);
    wait(0.2);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(layer_->getChildren().empty());
}

TEST_F(M9AnimationTest, SingleFrameShowsForOneDelayPerRepeat) {
    m9Animation* a = m9Animation::create();
    a->createAnimation("Pdust_", 1, 0.1f, 3);
    layer_->addChild(a);
    engine::Weak<m9Animation> alive(a);
    // Three repeats of 0.1 s end at 0.3 s: still alive at 0.25, gone by 0.35.
    wait(0.25);
    EXPECT_TRUE(alive);
    wait(0.1);
    EXPECT_FALSE(alive);
}

TEST_F(M9AnimationTest, EndlessAnimationStays) {
    m9Animation* a = dust(0);
    wait(10);
    EXPECT_EQ(a->getParent(), layer_);
    EXPECT_NE(a->animSprite, nullptr);
}

TEST_F(M9AnimationTest, ReleaseTwiceIsHarmless) {
    m9Animation* a = dust(0);
    engine::RefPtr<m9Animation> hold(a);   // keep it readable after removal
    a->releaseAnimation();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->animSprite, nullptr);
    EXPECT_TRUE(layer_->getChildren().empty());
    a->releaseAnimation();
    // A few steps after the release show that no action is left to run on the detached node.
    step(5);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
}

}  // namespace
