// The life and power-up popups, here on the main menu (the pause and results
// variants are tested with their screens).
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/SettingLayer.h"
#include "game/screens/m9Animation.h"
#include "tests/game/popup_support.h"

using namespace screenstest;

namespace {

class PopupTest : public ScreensFixture {
protected:
    // The menu's power-up popup with the given coins and unlocks.
    MenuLayer* powerPopup(int coins, std::map<std::string, bool> unlocks = {{"TimerBonus", true}}) {
        seed(10, {{"TotalCoins", coins}}, unlocks);
        launchToMenu();
        pressPlay();
        MenuLayer* m = menu();
        EXPECT_TRUE(m && m->popupOpen && m->getChildByTag(204)) << "no power-up popup";
        return m;
    }

    static engine::Node* usedMarkAt(engine::Node* host, float y) {
        for (engine::Node* n : withImage(host, "inv_Used.png"))
            if (n->getPosition() == engine::Vec2(kUseX, y)) return n;
        return nullptr;
    }
};

TEST_F(PopupTest, TheExactPriceTakesThePowerUpAndLeavesNoCoins) {
    MenuLayer* m = powerPopup(350);
    tap(kUseX, kUseY[0]);
    EXPECT_TRUE(game()->useTimerPower);
    EXPECT_EQ(game()->global_TotalCoins, 0);
    EXPECT_EQ(store().getInt("TotalCoins", -1), 0);
    EXPECT_EQ(m->popupCoinsLabel->getString(), "0");
    EXPECT_TRUE(tagged(m, 305).empty());
    ASSERT_NE(usedMarkAt(m, kUseY[0]), nullptr);
    EXPECT_EQ(usedMarkAt(m, kUseY[0])->getZOrder(), 105);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Timer Bonus Used"), 1);
    ASSERT_TRUE(m->powerAnimation);
    EXPECT_EQ(m->powerAnimation->animSprite->frameName(), "star10001.png");
}

TEST_F(PopupTest, TooFewCoinsChangeNothing) {
    MenuLayer* m = powerPopup(349);
    tap(kUseX, kUseY[0]);
    EXPECT_FALSE(game()->useTimerPower);
    EXPECT_EQ(game()->global_TotalCoins, 349);
    EXPECT_EQ(tagged(m, 305).size(), 1u);
    EXPECT_EQ(usedMarkAt(m, kUseY[0]), nullptr);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Timer Bonus Used"), 0);
}

TEST_F(PopupTest, AUseButtonIsTakenOnce) {
    MenuLayer* m = powerPopup(1000);
    tap(kUseX, kUseY[0]);
    tap(kUseX, kUseY[0]);
    EXPECT_EQ(game()->global_TotalCoins, 650);
    EXPECT_EQ(withImage(m, "inv_Used.png").size(), 1u);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Timer Bonus Used"), 1);
}

TEST_F(PopupTest, APowerUpChosenEarlierShowsTheUsedMarkAndCostsNothingMore) {
    seed(10, {{"TotalCoins", 1000}}, {{"TimerBonus", true}, {"SplashBonus", true}});
    launchToMenu();
    game()->useSplashPower = true;
    pressPlay();
    MenuLayer* m = menu();
    ASSERT_TRUE(m->popupOpen);
    EXPECT_TRUE(tagged(m, 313).empty());
    EXPECT_NE(usedMarkAt(m, kUseY[2]), nullptr);
    EXPECT_EQ(tagged(m, 305).size(), 1u);
    tap(kUseX, kUseY[2]);
    EXPECT_EQ(game()->global_TotalCoins, 1000);
}

TEST_F(PopupTest, LockedRowsShowTheLockAndThePriceAndTakeNoPress) {
    MenuLayer* m = powerPopup(5000);
    std::vector<engine::Node*> locks = withFrame(m, "inventory/lock_ico_inventory.png");
    ASSERT_EQ(locks.size(), 3u);
    for (int row = 1; row < 4; row++) {
        SCOPED_TRACE(row + 1);
        bool found = false;
        for (engine::Node* l : locks)
            if (l->getPosition() == engine::Vec2(kUseX, kUseY[row])) found = l->getTag() == 303;
        EXPECT_TRUE(found);
        tap(kUseX, kUseY[row]);
    }
    for (const char* price : {"350", "400", "500", "600"}) EXPECT_NE(labelWithText(m, price), nullptr);
    EXPECT_FALSE(game()->useStarPower || game()->useSplashPower || game()->useSameTilePower);
    EXPECT_EQ(game()->global_TotalCoins, 5000);
}

TEST_F(PopupTest, PlayFromThePowerUpPopupStartsTheRoundWithTheChoice) {
    powerPopup(400);
    tap(kUseX, kUseY[0]);
    tap(kPopupPlayX, kPowerPlayY);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_NE(roundLayer(), nullptr);
    EXPECT_TRUE(game()->useTimerPower);
    EXPECT_TRUE(round()->inputEnabled);
}

TEST_F(PopupTest, LifeLessPlayOnTheMenuStartsTheRoundWithoutThePowerUps) {
    seed(2, {}, {{"TimerBonus", true}});
    launchToMenu();
    pressPlay();
    ASSERT_TRUE(menu()->getChildByTag(200));
    tap(kPopupPlayX, kLifeLessPlayY);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_NE(roundLayer(), nullptr);
}

TEST_F(PopupTest, ClosingALifePopupLeavesAWorkingMenuWithItsCountdown) {
    for (int lives : {0, 2}) {
        SCOPED_TRACE(lives);
        TearDown();
        SetUp();
        seed(lives);
        launchToMenu();
        pressPlay();
        MenuLayer* m = menu();
        ASSERT_TRUE(m->popupOpen);
        tap(kCloseX, kCloseY);
        EXPECT_FALSE(m->popupOpen);
        EXPECT_TRUE(tagged(m, 200, 205).empty());
        EXPECT_TRUE(tagged(m, 300, 304).empty());
        EXPECT_TRUE(m->isBackKeyEnabled());
        EXPECT_TRUE(round()->inputEnabled);
        EXPECT_TRUE(m->isScheduled(&MenuLayer::tick));
        wait(1);
        EXPECT_EQ(tagged(m, 20, 31).size(), 4u);
        tap(344, 322);
        EXPECT_NE(find<SettingLayer>(), nullptr);
    }
}

TEST_F(PopupTest, StoreButtonOfALifePopupOpensTheStoreOnTheMenu) {
    seed(0);
    launchToMenu();
    pressPlay();
    tap(240, 400 - 100);
    auto* shop = find<InappPurchaseLayer>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getParent(), menu());
    EXPECT_EQ(shop->getZOrder(), 100);
    EXPECT_FALSE(menu()->popupOpen);
    EXPECT_TRUE(menu()->subScreenOpen);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Life Clicked"), 1);
    EXPECT_TRUE(tagged(menu(), 300, 304).empty());
}

}  // namespace
