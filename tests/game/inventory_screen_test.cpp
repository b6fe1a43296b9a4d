// The inventory: locked and unlocked rows, unlocking with gold bricks,
// choosing with coins, the two pages.
#include <string>

#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/InventoryLayer.h"
#include "tests/game/fixture.h"

namespace {

// Rows of the buy and use buttons; both pages share them.
constexpr float kButtonX = 380.4f, kTopButtonY = 352.15f, kBottomButtonY = 146.35f;
const engine::Vec2 kNextPage{395.35f, 80.05f}, kPreviousPage{77.45f, 71.65f};

// Each test sets fields on the game scene, calls open(), taps by position and then compares three
// places: the fields, the stored record and the nodes on the screen. Nodes are told apart by tag:
// 30 to 79 belong to the first page, 80 to 122 to the second, and 130 is present on both. A row's
// form shows in its tags; the timer row, for instance, has 52 for its use button once unlocked and
// 78 for its used mark once chosen.
class InventoryTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch();
    }
    // Saves the record as the results screen would, then opens the screen
    // alone under the root, the way its openers do.
    InventoryLayer* open() {
        game()->writeGameData();
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("menu.plist");
        // Clears away whatever was under the root, including a screen from an earlier open(), so a
        // pointer to that screen must not be used afterwards.
        game()->removeAllChildren(true);
        InventoryLayer* screen = InventoryLayer::create();
        game()->addChild(screen);
        step();
        return screen;
    }
    static bool has(engine::Node* n, int tag) { return n->getChildByTag(tag) != nullptr; }
    // Both ends of the range count, and just direct children are looked at.
    static int countTags(engine::Node* n, int first, int last) {
        int count = 0;
        for (engine::Node* c : n->getChildren())
            if (c->getTag() >= first && c->getTag() <= last) ++count;
        return count;
    }
    // A missing node gives "(none)", so a comparison fails with a readable text instead of a null
    // access.
    static std::string textOf(engine::Node* n, int tag) {
        engine::Node* c = n->getChildByTag(tag);
        return c ? c->text() : "(none)";
    }
    // The args are checked for being empty before the first one, the event's name, is read.
    bool sentEvent(const std::string& event) {
        for (const HostCall& c : hostCalls())
            if (c.method == "CallFlurryLog" && !c.args.empty() && c.args[0] == event) return true;
        return false;
    }
};

TEST_F(InventoryTest, UnlockedOnTheResultsScreenShowsUnlocked) {
    game()->global_GoldBricks = 3;
    game()->global_TimerBonus = true;  // as a level-up would
    InventoryLayer* inv = open();
    EXPECT_TRUE(has(inv, 52));   // use button
    EXPECT_TRUE(has(inv, 53));   // unlocked panel
    EXPECT_EQ(textOf(inv, 72), "350 ");
    // Tags 46 to 51 are the timer row's locked form, and none of them may remain beside the use
    // button.
    for (int locked = 46; locked <= 51; ++locked) EXPECT_FALSE(has(inv, locked)) << locked;
    // The star row stays locked.
    EXPECT_TRUE(has(inv, 55));
    EXPECT_FALSE(has(inv, 62));
    // The row was already unlocked when the screen opened, so no bricks may be taken for it.
    EXPECT_EQ(game()->global_GoldBricks, 3);
}

TEST_F(InventoryTest, UnlockingWithTooFewBricksOpensTheStoreAndDeductsNothing) {
    // One brick short of the timer's price of 75.
    game()->global_GoldBricks = 74;
    InventoryLayer* inv = open();
    tap(kButtonX, kTopButtonY);
    EXPECT_NE(find<InappPurchaseLayer>(), nullptr);
    // The store opens on top of the inventory as its child, so the inventory itself is still
    // alive.
    EXPECT_EQ(find<InappPurchaseLayer>()->getParent(), inv);
    EXPECT_FALSE(game()->global_TimerBonus);
    EXPECT_EQ(game()->global_GoldBricks, 74);
    EXPECT_EQ(store().getInt("GoldBricks", -1), 74);
    // The default is the opposite of what is expected, so a missing key fails the check too. The
    // -1 above serves the same purpose.
    EXPECT_FALSE(store().getBool("TimerBonus", true));
}

TEST_F(InventoryTest, UnlockingRebuildsTheSamePage) {
    // The pointer to member lets one body check two different unlock flags. The timer takes 75 of
    // 100 bricks and leaves 25; the destroyer takes 250 of 250, which shows that the exact price
    // is enough.
    struct Case { bool secondPage; float y; int useTag; bool GameScene::*flag; int bricksLeft; };
    for (Case c : {Case{false, kTopButtonY, 52, &GameScene::global_TimerBonus, 25},
                   Case{true, kBottomButtonY, 101, &GameScene::global_DestroyerBonus, 0}}) {
        SCOPED_TRACE(c.useTag);
        game()->global_GoldBricks = c.secondPage ? 250 : 100;
        InventoryLayer* inv = open();
        if (c.secondPage) tap(kNextPage.x, kNextPage.y);
        tap(kButtonX, c.y);
        EXPECT_TRUE(game()->*c.flag);
        EXPECT_EQ(game()->global_GoldBricks, c.bricksLeft);
        EXPECT_EQ(store().getInt("GoldBricks", -1), c.bricksLeft);
        EXPECT_EQ(inv->secondPageShown, c.secondPage);
        EXPECT_TRUE(has(inv, c.useTag));
        // Counts the tags of the page that is not shown: 30 to 79 when the second page is up, 80
        // to 122 when the first is.
        EXPECT_EQ(countTags(inv, c.secondPage ? 30 : 80, c.secondPage ? 79 : 122), 0);
        EXPECT_EQ(inv->getChildByTag(130) != nullptr, true);
        game()->*c.flag = false;
    }
}

TEST_F(InventoryTest, ChoosingWithTooFewCoinsShowsNothingButSaves) {
    game()->global_TimerBonus = true;
    // One coin short of the timer's price of 350.
    game()->global_TotalCoins = 349;
    InventoryLayer* inv = open();
    // Set after open(), because open() writes the record itself. Finding 4321 in the store later
    // can then only come from the tap.
    game()->global_HighScore = 4321;  // unsaved until the screen saves
    tap(kButtonX, kTopButtonY);
    EXPECT_FALSE(game()->useTimerPower);
    EXPECT_EQ(game()->global_TotalCoins, 349);
    EXPECT_TRUE(has(inv, 52));
    EXPECT_FALSE(has(inv, 78));
    EXPECT_EQ(inv->coinsLabel->getString(), "349");
    EXPECT_FALSE(sentEvent("Timer Bonus Used"));
    EXPECT_EQ(store().getInt("HighScore", -1), 4321);
}

TEST_F(InventoryTest, ChoosingPaysAndShowsTheUsedMarkInPlace) {
    game()->global_StarBonus = true;
    // The star costs 400 coins, so 50 are left in the field, in the store and on the label.
    game()->global_TotalCoins = 450;
    InventoryLayer* inv = open();
    tap(kButtonX, kBottomButtonY);
    EXPECT_TRUE(game()->useStarPower);
    EXPECT_EQ(game()->global_TotalCoins, 50);
    EXPECT_EQ(store().getInt("TotalCoins", -1), 50);
    EXPECT_EQ(inv->coinsLabel->getString(), "50");
    EXPECT_FALSE(has(inv, 62));
    // Asserted, because the next line dereferences the node.
    ASSERT_TRUE(has(inv, 79));
    EXPECT_EQ(inv->getChildByTag(79)->getPosition(), engine::Vec2(kButtonX, kBottomButtonY));
    EXPECT_TRUE(sentEvent("Star Bonus Used"));

    // Reopened while still chosen: the mark, not the button.
    InventoryLayer* again = open();
    EXPECT_TRUE(has(again, 79));
    EXPECT_FALSE(has(again, 62));
}

TEST_F(InventoryTest, CountersAreNotClamped) {
    // One counter feeds four goals: 100 and 300 on the first page, 500 and 700 on the second. At
    // 150 it is past the first goal and must still read 150/100, not 100/100.
    game()->global_CountLaneClear = 150;
    game()->global_CountTimerUsed = 401;
    game()->global_CountStarUsed = 7;
    game()->global_CountSplashUsed = 100;
    InventoryLayer* inv = open();
    EXPECT_EQ(textOf(inv, 66), "150/100 ");
    EXPECT_EQ(textOf(inv, 68), "150/300 ");
    EXPECT_EQ(textOf(inv, 69), "401/400 ");
    EXPECT_EQ(textOf(inv, 65), "75 ");
    tap(kNextPage.x, kNextPage.y);
    EXPECT_EQ(textOf(inv, 105), "150/500 ");
    EXPECT_EQ(textOf(inv, 106), "7/200 ");
    EXPECT_EQ(textOf(inv, 108), "150/700 ");
    EXPECT_EQ(textOf(inv, 109), "100/100 ");
    EXPECT_EQ(textOf(inv, 107), "250");
}

TEST_F(InventoryTest, SwitchingPagesLeavesNothingOfTheOtherPage) {
    // One row of each form on each page.
    game()->global_StarBonus = true;
    game()->global_SplashBonus = true;
    game()->useSplashPower = true;
    InventoryLayer* inv = open();
    // The total number of children also catches leftover or doubled nodes that the tag ranges
    // would miss, so it must come back to the same figure after a round trip.
    size_t page1Children = inv->getChildren().size();
    EXPECT_EQ(countTags(inv, 80, 122), 0);

    tap(kNextPage.x, kNextPage.y);
    EXPECT_TRUE(inv->secondPageShown);
    EXPECT_EQ(countTags(inv, 30, 79), 0);
    EXPECT_TRUE(has(inv, 121));  // the splash used mark
    size_t page2Children = inv->getChildren().size();

    tap(kPreviousPage.x, kPreviousPage.y);
    EXPECT_FALSE(inv->secondPageShown);
    EXPECT_EQ(countTags(inv, 80, 122), 0);
    EXPECT_EQ(inv->getChildren().size(), page1Children);

    tap(kNextPage.x, kNextPage.y);
    EXPECT_EQ(countTags(inv, 30, 79), 0);
    EXPECT_EQ(inv->getChildren().size(), page2Children);
}

TEST_F(InventoryTest, LivesButtonOpensTheStoreOnItsLivesTab) {
    InventoryLayer* inv = open();
    tap(417, 691);
    InappPurchaseLayer* store = find<InappPurchaseLayer>();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getParent(), inv);
    EXPECT_FALSE(store->bricksTabShown);
    // The store shows its lives tab, yet the flag is down by the time it is open.
    EXPECT_FALSE(game()->storeFromLives);
}

}  // namespace
