// The store: its two tabs and the two offers of the lives tab.
#include <string>

#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/MenuLayer.h"
#include "tests/game/fixture.h"

namespace {

// Touch points of the two tab buttons, in the same coordinates as tap(). They follow the screen's
// layout and must move with it.
const engine::Vec2 kBricksTab{128.7f, 658.9f}, kLivesTab{282.55f, 658.9f};
const engine::Vec2 kBuyTenLives{240, 437}, kBuyInfinite{240, 206.15f};

class StoreTest : public GameFixture {
protected:
    // Launching here lets a test set bricks and lives on game() before it calls open().
    void SetUp() override {
        GameFixture::SetUp();
        launch();
    }
    InappPurchaseLayer* open(bool fromLives) {
        // Saves what the test has just set, so a later check of the store compares with those
        // values and not with the ones from launch.
        game()->writeGameData();
        // Has to be set before the screen is created: the screen picks its first tab by this flag
        // and then clears it.
        game()->storeFromLives = fromLives;
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("menu.plist");
        game()->removeAllChildren(true);
        InappPurchaseLayer* screen = InappPurchaseLayer::create();
        game()->addChild(screen);
        step();
        return screen;
    }
    static bool has(engine::Node* n, int tag) { return n->getChildByTag(tag) != nullptr; }
    // getChildByTag() gives a single node, but several messages can carry the same tag at once, so
    // this collects them all in child order.
    static std::vector<engine::Node*> withTag(engine::Node* n, int tag) {
        std::vector<engine::Node*> out;
        for (engine::Node* c : n->getChildren())
            if (c->getTag() == tag) out.push_back(c);
        return out;
    }
    // Counts the analytics events of that name sent to the host since recording began. The check
    // for empty arguments comes first, as args[0] needs one.
    int events(const std::string& event) {
        int n = 0;
        for (const HostCall& c : hostCalls())
            if (c.method == "CallFlurryLog" && !c.args.empty() && c.args[0] == event) ++n;
        return n;
    }
    void tapAt(engine::Vec2 p) { tap(p.x, p.y); }
};

TEST_F(StoreTest, FromALivesButtonItStartsOnTheLivesTabOnce) {
    InappPurchaseLayer* s = open(true);
    EXPECT_FALSE(game()->storeFromLives);
    EXPECT_FALSE(s->bricksTabShown);
    // Tags from 200 up belong to the lives tab and 100 to the bricks tab, so their presence tells
    // which tab is built.
    EXPECT_TRUE(has(s, 200));
    EXPECT_TRUE(has(s, 203));
    EXPECT_FALSE(has(s, 100));

    // The next opening, with the flag left as the store cleared it.
    game()->removeAllChildren(true);
    // Created directly, because open() would set the flag itself and hide whether the store had
    // cleared it.
    InappPurchaseLayer* again = InappPurchaseLayer::create();
    game()->addChild(again);
    step();
    EXPECT_TRUE(again->bricksTabShown);
    EXPECT_TRUE(has(again, 100));
    EXPECT_FALSE(has(again, 200));
}

TEST_F(StoreTest, TooFewBricksSwitchesToTheBricksTabAndChangesNothing) {
    struct Case { engine::Vec2 button; int bricks; };
    // Each case is one brick short: ten lives cost 5 and infinite lives cost 100.
    for (Case c : {Case{kBuyTenLives, 4}, Case{kBuyInfinite, 99}}) {
        SCOPED_TRACE(c.bricks);
        game()->global_GoldBricks = c.bricks;
        game()->global_Life = 3;
        game()->global_InfiniteLife = false;
        InappPurchaseLayer* s = open(true);
        tapAt(c.button);
        EXPECT_TRUE(s->bricksTabShown);
        EXPECT_TRUE(has(s, 100));
        for (int tag = 200; tag <= 206; ++tag) EXPECT_FALSE(has(s, tag)) << tag;
        EXPECT_EQ(game()->global_GoldBricks, c.bricks);
        EXPECT_EQ(game()->global_Life, 3);
        EXPECT_FALSE(game()->global_InfiniteLife);
        EXPECT_EQ(store().getInt("GoldBricks", -1), c.bricks);
        // Tags 1000 and 1001 are the success messages of the two offers; a refused purchase shows
        // neither.
        EXPECT_FALSE(has(s, 1000) || has(s, 1001));
    }
}

TEST_F(StoreTest, TenLivesGoPastTenAndTwoQuickExchangesShowTwoMessages) {
    // Two exchanges take 12 bricks to 7 and then 2, and lives from 10 to 20 and then 30, so ten is
    // no upper limit for bought lives.
    game()->global_GoldBricks = 12;
    game()->global_Life = 10;
    InappPurchaseLayer* s = open(true);
    tapAt(kBuyTenLives);
    // Short enough that the first message is still blinking when the second exchange adds its own.
    wait(0.5);
    tapAt(kBuyTenLives);
    EXPECT_EQ(game()->global_Life, 30);
    EXPECT_EQ(game()->global_GoldBricks, 2);
    EXPECT_EQ(store().getInt("Life", -1), 30);
    EXPECT_EQ(store().getInt("GoldBricks", -1), 2);
    EXPECT_EQ(events("10 life added"), 2);

    std::vector<engine::Node*> messages = withTag(s, 1000);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->text(), "10 lives added successfully");
    // Held weakly because the node is removed during the test, and the comparison below must not
    // rest on a stale pointer.
    engine::Weak<engine::Node> second(messages[1]);

    // The first blink ends 3 s after the first exchange and takes one message.
    wait(2.6);
    ASSERT_EQ(withTag(s, 1000).size(), 1u);
    // Both messages have the same tag, so the count alone would not show that the older one was
    // removed and the newer one kept.
    EXPECT_EQ(withTag(s, 1000)[0], second.get());
    // Brings the second message to 3.6 s after its own exchange, past its 3 s.
    wait(1.0);
    EXPECT_TRUE(withTag(s, 1000).empty());

    // A third purchase fails: 2 bricks left.
    tapAt(kBuyTenLives);
    EXPECT_EQ(game()->global_Life, 30);
    EXPECT_TRUE(s->bricksTabShown);
}

TEST_F(StoreTest, InfiniteLivesRemoveTheirBuyButton) {
    // Exactly the price, so this also checks that having just enough is accepted and leaves 0.
    game()->global_GoldBricks = 100;
    InappPurchaseLayer* s = open(true);
    ASSERT_TRUE(has(s, 204));
    tapAt(kBuyInfinite);
    EXPECT_TRUE(game()->global_InfiniteLife);
    EXPECT_EQ(game()->global_GoldBricks, 0);
    EXPECT_TRUE(store().getBool("InfiniteLife", false));
    // Only the infinite offer's button, 204, goes; 203 stays on the tab.
    EXPECT_FALSE(has(s, 204));
    EXPECT_TRUE(has(s, 203));
    ASSERT_TRUE(has(s, 1001));
    EXPECT_EQ(s->getChildByTag(1001)->text(), "Infinite lives added successfully");
    EXPECT_EQ(events("Infinite life added"), 1);
    wait(3.1);
    EXPECT_FALSE(has(s, 1001));

    // Owned: the offer shows no buy button at all.
    InappPurchaseLayer* again = open(true);
    EXPECT_TRUE(has(again, 202));
    EXPECT_FALSE(has(again, 204));
    EXPECT_TRUE(has(again, 203));
}

TEST_F(StoreTest, TheTabAlreadyShownDoesNothing) {
    InappPurchaseLayer* s = open(false);
    // The child count and the panel pointer are checked together: a tab that was torn down and
    // rebuilt could have the same count.
    size_t bricksChildren = s->getChildren().size();
    engine::Node* panel = s->getChildByTag(100);
    tapAt(kBricksTab);
    EXPECT_EQ(s->getChildren().size(), bricksChildren);
    EXPECT_EQ(s->getChildByTag(100), panel);

    tapAt(kLivesTab);
    EXPECT_FALSE(s->bricksTabShown);
    size_t livesChildren = s->getChildren().size();
    engine::Node* livesPanel = s->getChildByTag(200);
    tapAt(kLivesTab);
    EXPECT_EQ(s->getChildren().size(), livesChildren);
    EXPECT_EQ(s->getChildByTag(200), livesPanel);

    // And back: nothing of the lives tab is left.
    tapAt(kBricksTab);
    for (int tag = 200; tag <= 206; ++tag) EXPECT_FALSE(has(s, tag)) << tag;
    // The same count as at the start shows that a round trip between the tabs neither leaves nodes
    // behind nor loses one.
    EXPECT_EQ(s->getChildren().size(), bricksChildren);
}

}  // namespace
