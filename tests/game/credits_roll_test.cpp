// The credits roll: one picture a second, seventeen of them, a pause, and
// round again.
#include <string>
#include <vector>

#include "game/screens/AboutLayer.h"
#include "tests/game/fixture.h"

namespace {

class CreditsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch();
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("menu.plist");
        game()->removeAllChildren(true);
        screen = AboutLayer::create();
        game()->addChild(screen);
    }
    // Frame names of the pictures on the screen, oldest first.
    std::vector<std::string> pictures() {
        std::vector<std::string> out;
        for (engine::Node* c : screen->getChildren())
            if (c->frameName().rfind("credits/", 0) == 0) out.push_back(c->frameName());
        return out;
    }
    AboutLayer* screen = nullptr;
};

TEST_F(CreditsTest, FirstPictureComesOneSecondAfterOpening) {
    step(59);
    EXPECT_TRUE(pictures().empty());
    step();
    ASSERT_EQ(pictures(), std::vector<std::string>{"credits/credits_01.png"});
    engine::Sprite* first = screen->lastCredit.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), engine::Vec2(240, 140));
    EXPECT_EQ(first->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(first->getScaleY(), 1.3f);
    EXPECT_FLOAT_EQ(first->getScaleX(), 1.0f);
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(screen->creditCounter, 2);

    // It rises 405 points in 6 s, visible in between, and ends transparent.
    wait(3);
    EXPECT_GT(first->getOpacity(), 0);
    wait(3);
    EXPECT_FLOAT_EQ(first->getPositionY(), 140 + 405);
    EXPECT_EQ(first->getOpacity(), 0);
}

TEST_F(CreditsTest, RollRestartsWithPictureOneAfterSeventeenAndAPause) {
    wait(17);
    std::vector<std::string> roll = pictures();
    ASSERT_EQ(roll.size(), 17u);
    EXPECT_EQ(roll[9], "credits/credits_10.png");
    EXPECT_EQ(roll[16], "credits/credits_17.png");
    // The last two hold still.
    EXPECT_EQ(screen->lastCredit->getPosition(), engine::Vec2(240, 275));
    EXPECT_FLOAT_EQ(screen->lastCredit->getScaleY(), 1.0f);

    // No picture for at least 3 s, then picture 1 again within a few more.
    int steps = 0;
    while (pictures().size() == 17 && steps < 10 * 60) {
        step();
        ++steps;
    }
    EXPECT_GE(steps, 3 * 60);
    EXPECT_LE(steps, 7 * 60);
    ASSERT_EQ(pictures().size(), 18u);
    EXPECT_EQ(pictures().back(), "credits/credits_01.png");
    EXPECT_EQ(screen->creditCounter, 2);

    // And the second round goes on one a second.
    wait(1);
    EXPECT_EQ(pictures().back(), "credits/credits_02.png");
}

}  // namespace
