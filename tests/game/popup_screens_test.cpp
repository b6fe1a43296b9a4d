// The life and power-up popups, here on the main menu (the pause and results
// variants are tested with their screens; what sets the three apart is at the
// end).
#include <functional>

#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/SettingLayer.h"
#include "game/screens/m9Animation.h"
#include "tests/game/popup_support.h"

using namespace screenstest;

namespace {

// Opens the power-up popup on the menu with a chosen number of coins and unlocks, and finds the
// marks that replace a Use button.
class PopupTest : public ScreensFixture {
protected:
    // The menu's power-up popup with the given coins and unlocks.
    MenuLayer* powerPopup(int coins, std::map<std::string, bool> unlocks = {{"TimerBonus", true}}) {
        // Ten lives keep the life popups away, and at least one unlock is needed, or Play would
        // start the round with no popup. By default only the timer is unlocked.
        seed(10, {{"TotalCoins", coins}}, unlocks);
        launchToMenu();
        pressPlay();
        MenuLayer* m = menu();
        EXPECT_TRUE(m && m->popupOpen && m->getChildByTag(204)) << "no power-up popup";
        return m;
    }

    static engine::Node* usedMarkAt(engine::Node* host, float y) {
        // Compares the exact position, so a mark in another row doesn't count. Null means that the
        // row has none.
        for (engine::Node* n : withImage(host, "inv_Used.png"))
            if (n->getPosition() == engine::Vec2(kUseX, y)) return n;
        return nullptr;
    }
};

TEST_F(PopupTest, TheExactPriceTakesThePowerUpAndLeavesNoCoins) {
    // The timer costs 350, so the price is met exactly and 0 coins remain.
    MenuLayer* m = powerPopup(350);
    tap(kUseX, kUseY[0]);
    EXPECT_TRUE(game()->useTimerPower);
    EXPECT_EQ(game()->global_TotalCoins, 0);
    // The default of -1 tells a stored zero from a value that was not saved.
    EXPECT_EQ(store().getInt("TotalCoins", -1), 0);
    EXPECT_EQ(m->popupCoinsLabel->getString(), "0");
    // The Use button is taken away and the mark put in its place.
    EXPECT_TRUE(tagged(m, 305).empty());
    ASSERT_NE(usedMarkAt(m, kUseY[0]), nullptr);
    EXPECT_EQ(usedMarkAt(m, kUseY[0])->getZOrder(), 105);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Timer Bonus Used"), 1);
    ASSERT_TRUE(m->powerAnimation);
    EXPECT_EQ(m->powerAnimation->animSprite->frameName(), "star10001.png");
}

TEST_F(PopupTest, TooFewCoinsChangeNothing) {
    // One coin short of the price of 350.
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
    // The second press falls on the mark. Paying twice would leave 300 coins instead of 650.
    tap(kUseX, kUseY[0]);
    EXPECT_EQ(game()->global_TotalCoins, 650);
    EXPECT_EQ(withImage(m, "inv_Used.png").size(), 1u);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Timer Bonus Used"), 1);
}

TEST_F(PopupTest, APowerUpChosenEarlierShowsTheUsedMarkAndCostsNothingMore) {
    seed(10, {{"TotalCoins", 1000}}, {{"TimerBonus", true}, {"SplashBonus", true}});
    launchToMenu();
    // Set after the launch and before Play, because the popup reads the flag when it opens.
    game()->useSplashPower = true;
    pressPlay();
    MenuLayer* m = menu();
    ASSERT_TRUE(m->popupOpen);
    // Tag 313 is the Use button of the third row. It isn't built for a power-up that is already
    // chosen, while the timer row keeps its own.
    EXPECT_TRUE(tagged(m, 313).empty());
    EXPECT_NE(usedMarkAt(m, kUseY[2]), nullptr);
    EXPECT_EQ(tagged(m, 305).size(), 1u);
    tap(kUseX, kUseY[2]);
    EXPECT_EQ(game()->global_TotalCoins, 1000);
}

TEST_F(PopupTest, LockedRowsShowTheLockAndThePriceAndTakeNoPress) {
    // The four prices add up to 1850, so with 5000 coins a refused press can't be due to a lack of
    // money.
    MenuLayer* m = powerPopup(5000);
    std::vector<engine::Node*> locks = withFrame(m, "inventory/lock_ico_inventory.png");
    ASSERT_EQ(locks.size(), 3u);
    for (int row = 1; row < 4; row++) {
        SCOPED_TRACE(row + 1);
        bool found = false;
        // A lock counts for a row if it sits where the Use button would be, and it must carry tag
        // 303.
        for (engine::Node* l : locks)
            if (l->getPosition() == engine::Vec2(kUseX, kUseY[row])) found = l->getTag() == 303;
        EXPECT_TRUE(found);
        tap(kUseX, kUseY[row]);
    }
    // The prices are shown in all four rows, locked or not.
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
    // The choice must outlive the popup and the menu, since the round starts after both are gone.
    EXPECT_TRUE(game()->useTimerPower);
    EXPECT_TRUE(round()->inputEnabled);
}

// The timer is unlocked on purpose: the menu's low-lives popup starts the round directly, where
// the one on the pause screen would offer the power-ups first.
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
    // No lives open one life popup and two lives the other. Both close at the same point.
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
        // One second is enough for a tick of the restarted countdown, which draws four digits.
        wait(1);
        EXPECT_EQ(tagged(m, 20, 31).size(), 4u);
        // Opening the settings shows that the menu takes presses again.
        tap(344, 322);
        EXPECT_NE(find<SettingLayer>(), nullptr);
    }
}

TEST_F(PopupTest, StoreButtonOfALifePopupOpensTheStoreOnTheMenu) {
    seed(0);
    launchToMenu();
    pressPlay();
    // This popup has its store button 100 below (240, 400); the low-lives popup has it 80 below.
    tap(240, 400 - 100);
    auto* shop = find<InappPurchaseLayer>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getParent(), menu());
    EXPECT_EQ(shop->getZOrder(), 100);
    // The popup gives way to the store, so the menu goes from popup open to sub-screen open.
    EXPECT_FALSE(menu()->popupOpen);
    EXPECT_TRUE(menu()->subScreenOpen);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Life Clicked"), 1);
    EXPECT_TRUE(tagged(menu(), 300, 304).empty());
}

// ---- The three members of the family ----

struct MemberCase {
    // What differs between the three screens: the x of the coin icon, and the number of frames and
    // the delay per frame for the third and fourth power-up.
    const char* name;
    enum Host { Menu, Results, Pause } host;
    float coinIconX;
    int frames3;
    float delay3;
    int frames4;
    float delay4;
};

class PopupMemberTest : public PopupTest, public ::testing::WithParamInterface<MemberCase> {
protected:
    // The power-up popup of the case's screen, all four power-ups unlocked.
    engine::Node* openOn(MemberCase::Host host) {
        seed(10, {{"TotalCoins", 5000}}, {{"TimerBonus", true}, {"StarBonus", true},
                                          {"SplashBonus", true}, {"DestroyerBonus", true}});
        launchToMenu();
        if (host == MemberCase::Menu) {
            pressPlay();
            return menu();
        }
        if (host == MemberCase::Results) {
            round()->roundMatchCount = 0;
            GameOverLayer* r = GameOverLayer::create(0);
            game()->addChild(r, 10);
            // The buttons of the results screen come alive after some frames. The limit of 60
            // steps keeps the loop from running on if they don't.
            for (int i = 0; i < 60 && !r->buttonsEnabled; ++i) step();
            tap(346, 197);
            return r;
        }
        // Reaches the pause screen through a round: Play, past the menu's own popup, two seconds
        // of play, the pause button and then Retry, which opens the popup again.
        pressPlay();
        tap(kPopupPlayX, kPowerPlayY);
        EXPECT_TRUE(waitForPlay());
        wait(2);
        tap(433, 690);
        tap(357, 188);
        return pause();
    }

    // How long the power-up's animation lives, and the last frame it shows.
    static std::pair<double, std::string> lifetime(engine::Node* host, const std::string& prefix,
                                                   const std::function<void()>& step) {
        std::string last;
        // At 60 steps per second this gives up after ten seconds and returns -1, which fails the
        // duration check.
        for (int i = 0; i < 600; ++i) {
            m9Animation* a = nullptr;
            // The animation is looked up anew before each step, because the step may destroy it.
            // Matching the start of the frame name keeps an animation of another power-up from
            // being taken for this one.
            for (engine::Node* child : host->getChildren())
                if (auto* m = dynamic_cast<m9Animation*>(child);
                    m && m->animSprite && m->animSprite->frameName().rfind(prefix, 0) == 0)
                    a = m;
            // If the animation was not there to begin with, this returns 0 seconds and an empty
            // name.
            if (!a) return {i / 60.0, last};
            last = a->animSprite->frameName();
            step();
        }
        return {-1, last};
    }
};

TEST_P(PopupMemberTest, CoinsLineAndAnimationsFollowTheScreen) {
    const MemberCase& c = GetParam();
    engine::Node* host = openOn(c.host);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->getChildByTag(204), nullptr) << "no power-up popup";
    std::vector<engine::Node*> icon = withFrame(host, "starPlus.png");
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_FLOAT_EQ(icon[0]->getPosition().x, c.coinIconX);

    struct Power {
        int n;
        const char* prefix;
        int frames;
        float delay;
    } powers[] = {{3, "star300", c.frames3, c.delay3}, {4, "star400", c.frames4, c.delay4}};
    for (const Power& p : powers) {
        SCOPED_TRACE(p.prefix);
        // Power-ups are numbered from 1 and rows from 0, so the third one is in row 2.
        tap(kUseX, kUseY[p.n - 1]);
        auto [seconds, last] = lifetime(host, p.prefix, [this] { step(); });
        EXPECT_EQ(last, m9Animation::frameName(p.prefix, p.frames));
        // On the menu the third lasts 26 * 0.08 = 2.08 s. The tolerance is two and a half steps,
        // about 0.04 s, so the 1.82 s of the results screen (26 * 0.07) would not pass for it.
        EXPECT_NEAR(seconds, p.frames * p.delay, 2.5 / 60);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PopupMemberTest,
    ::testing::Values(MemberCase{"menu", MemberCase::Menu, 247, 26, 0.08f, 30, 0.08f},
                      MemberCase{"results", MemberCase::Results, 247, 26, 0.07f, 29, 0.09f},
                      MemberCase{"pause", MemberCase::Pause, 246, 26, 0.08f, 30, 0.08f}),
    [](const ::testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

}  // namespace
