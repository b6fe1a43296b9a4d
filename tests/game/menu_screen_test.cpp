// The main menu: lives and the next-life countdown, Play and its life check,
// the dust effect, the back key and the sub-screens.
#include <algorithm>
#include <set>

#include "game/bridge/HostLinks.h"
#include "game/screens/AboutLayer.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/InstructionsLayer.h"
#include "game/screens/InventoryLayer.h"
#include "game/screens/SettingLayer.h"
#include "game/screens/backBuutonCallLayer.h"
#include "game/screens/m9Animation.h"
#include "game/shell/Timer.h"
#include "tests/game/popup_support.h"

using namespace screenstest;

namespace {

// Tap points in design coordinates: the menu's settings button, then the No button of the quit
// confirmation that the back key opens.
constexpr float kSettingsX = 344, kSettingsY = 322;
constexpr float kNoX = 395, kNoY = 297;

// Reads the countdown from the label nodes on the menu and moves the lives reference in time, so
// most countdown tests get an exact value from one direct tick instead of waiting minutes.
class MenuTest : public ScreensFixture {
protected:
    // The range includes both ends, as 300 to 304 does where five nodes are expected. An eight
    // carries tag 28 and a seven 27, while the colon has tag 999 and so is not among the digits.
    std::vector<engine::Node*> digits() { return tagged(menu(), 20, 31); }

    // The countdown as drawn, "MM:SS"; "" when no digit is shown.
    std::string countdown() {
        // Child order says nothing about screen order, so the labels are put left to right before
        // they are read.
        std::vector<engine::Node*> d = digits();
        std::sort(d.begin(), d.end(),
                  [](engine::Node* a, engine::Node* b) { return a->getPositionX() < b->getPositionX(); });
        std::string s;
        for (engine::Node* n : d) {
            std::string t = n->text();
            // A seven is drawn as " 7", so spaces go before the characters are counted; otherwise
            // the colon would land in the wrong place.
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            s += t;
            // Adding the colon makes the size 3, so this fires once: "0", "00:", "00:4", "00:47".
            // With no labels the loop doesn't run and the result stays empty.
            if (s.size() == 2) s += ':';
        }
        return s;
    }

    // One countdown tick with `elapsed` seconds since the lives reference.
    void tickAt(int elapsed) {
        // Moving the reference back makes the next tick see the wanted age. The tick is called
        // directly with a zero delta, so what it shows comes from the reference and not from the
        // scheduler's time.
        game()->global_StartTime = Timer::getCurrentTimeFromTimer() - elapsed;
        menu()->tick(0);
    }

    // The null check comes first, so a missing menu counts as not idle. The state is split between
    // the menu (sub-screen, popup) and the round object (dust, quit confirmation, overlay), and a
    // flag left set on either side would leave the menu deaf.
    bool idle(MenuLayer* m) {
        return m && !m->subScreenOpen && !m->popupOpen && !round()->menuBusy &&
               !round()->quitPopupOpen && !round()->backOverlayOpen;
    }
};

TEST_F(MenuTest, InfiniteLivesShowTheSignAndNoCountdown) {
    seed(3, {}, {{"InfiniteLife", true}});
    launchToMenu();
    MenuLayer* m = menu();
    ASSERT_NE(m, nullptr);
    // The infinity sign is the digit 8 turned by 90 degrees, so it is found by its text and told
    // apart by its rotation.
    engine::Label* sign = labelWithText(m, "8");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getRotation(), 90);
    EXPECT_EQ(withImage(m, "LIFE_meter_Full.png").size(), 1u);
    EXPECT_FALSE(m->isScheduled(&MenuLayer::tick));
    // Three seconds would cover several one-second ticks, so a countdown that was started by
    // mistake would have drawn its digits by now.
    wait(3);
    EXPECT_TRUE(digits().empty());
}

TEST_F(MenuTest, TenLivesShowTheFullMeterAndTheFirstTickAddsASecond) {
    seed(10);
    launchToMenu();
    MenuLayer* m = menu();
    // With ten lives the menu is built with the full meter (tag 112) at z 45 and a hidden colon,
    // before a tick has run.
    ASSERT_EQ(tagged(m, 112).size(), 1u);
    EXPECT_EQ(tagged(m, 112)[0]->getZOrder(), 45);
    ASSERT_EQ(tagged(m, 999).size(), 1u);
    EXPECT_FALSE(tagged(m, 999)[0]->isVisible());
    EXPECT_EQ(game()->livesLabel.get(), labelWithText(m, "x 10"));

    // The first tick finds the lives full: it adds another full meter at z 51, removes the colon
    // and unschedules itself. The meter from the build stays, hence two nodes with tag 112.
    wait(1);
    std::vector<engine::Node*> meters = tagged(m, 112);
    ASSERT_EQ(meters.size(), 2u);
    EXPECT_EQ(meters[1]->getZOrder(), 51);
    EXPECT_TRUE(tagged(m, 999).empty());
    EXPECT_TRUE(digits().empty());
    EXPECT_FALSE(m->isScheduled(&MenuLayer::tick));
}

TEST_F(MenuTest, FewerLivesShowTheMeterAndTheCountdownFromTheSecondSecond) {
    seed(5);
    launchToMenu();
    MenuLayer* m = menu();
    // Tag 111 is the meter for fewer than ten lives and 112 the full one; the menu starts with one
    // or the other.
    EXPECT_EQ(tagged(m, 111).size(), 1u);
    EXPECT_TRUE(tagged(m, 112).empty());
    EXPECT_EQ(game()->livesLabel.get(), labelWithText(m, "x 5"));
    // The menu came up 0.1 s ago: nothing drawn before its first tick.
    EXPECT_TRUE(digits().empty());
    // 0.1 + 0.8 = 0.9 s is still short of the first one-second tick. The next 0.2 s brings the
    // total to 1.1 s, past it.
    wait(0.8);
    EXPECT_TRUE(digits().empty());
    wait(0.2);
    EXPECT_EQ(digits().size(), 4u);
    engine::Node* colon = tagged(m, 999)[0];
    EXPECT_TRUE(colon->isVisible());
    EXPECT_EQ(colon->getPosition(), engine::Vec2(427.5f, 657));
}

TEST_F(MenuTest, CountdownShowsMinutesAndSecondsLeft) {
    seed(5);
    launchToMenu();
    // The time shown is 180 minus the elapsed seconds: 180 - 133 = 47, 180 - 60 = 120 or two
    // minutes. The values jump up and down on one menu, so each tick has to replace the four old
    // labels rather than add to them.
    const struct {
        int elapsed;
        const char* shown;
    } cases[] = {{133, "00:47"}, {60, "02:00"}, {179, "00:01"}, {173, "00:07"}, {0, "03:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        tickAt(c.elapsed);
        EXPECT_EQ(countdown(), c.shown);
        EXPECT_EQ(digits().size(), 4u);
    }
}

TEST_F(MenuTest, SevenSitsInItsSlotAfterASpace) {
    seed(5);
    launchToMenu();
    tickAt(172);  // 00:08
    std::vector<engine::Node*> eight = tagged(menu(), 28);
    ASSERT_EQ(eight.size(), 1u);
    // The eight has no leading space, so its x serves as the reference for the slot that the seven
    // must keep.
    float slot = eight[0]->getPositionX();
    tickAt(173);  // 00:07
    std::vector<engine::Node*> seven = tagged(menu(), 27);
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(seven[0]->text(), " 7");
    EXPECT_EQ(seven[0]->getPositionX(), slot);
    // The eight of the previous tick must be gone, or both digits would be drawn on top of each
    // other.
    EXPECT_TRUE(tagged(menu(), 28).empty());
}

TEST_F(MenuTest, RegainedLifeRestartsTheCountdownAtThreeMinutes) {
    seed(5);
    launchToMenu();
    tickAt(133);
    // 180 elapsed seconds earn a life, 5 to 6. The same tick moves on to the new period, so it
    // shows 03:00 and not 00:00, and updates the lives label too.
    tickAt(180);
    EXPECT_EQ(game()->global_Life, 6);
    EXPECT_EQ(game()->livesLabel->getString(), "x 6");
    EXPECT_EQ(countdown(), "03:00");
}

TEST_F(MenuTest, TenthLifeRemovesEveryDigitAndShowsTheFullMeter) {
    seed(9);
    launchToMenu();
    // The tick that earns the tenth life still draws 03:00; it doesn't clear the countdown itself.
    tickAt(180);
    ASSERT_EQ(game()->global_Life, 10);
    // 03:00: both zeros of the minutes and of the seconds padding share tag 30.
    EXPECT_EQ(countdown(), "03:00");
    EXPECT_EQ(tagged(menu(), 30).size(), 2u);

    // The next scheduled tick sees ten lives and clears up. It has to take both labels that share
    // tag 30, since removing one node per tag would leave a zero behind. The partial meter is
    // swapped for one full meter, unlike a start with ten lives, where the tick adds a second.
    wait(1);
    MenuLayer* m = menu();
    EXPECT_TRUE(digits().empty());
    EXPECT_TRUE(tagged(m, 111).empty());
    EXPECT_TRUE(tagged(m, 999).empty());
    ASSERT_EQ(tagged(m, 112).size(), 1u);
    EXPECT_EQ(tagged(m, 112)[0]->getZOrder(), 51);
    EXPECT_FALSE(m->isScheduled(&MenuLayer::tick));
}

TEST_F(MenuTest, EachDigitPositionHoldsOneLabelAfterAnyTime) {
    seed(3);
    launchToMenu();
    // Eight waits of 47 s make 376 s, which passes the 180 s mark twice and stops at a different
    // second each time. From three lives that is still well below ten, so the countdown keeps
    // running.
    for (int i = 0; i < 8; i++) {
        wait(47);
        std::vector<engine::Node*> d = digits();
        // Two labels stacked in one place would share an x and make the set smaller than the list,
        // which the count alone wouldn't show.
        std::set<float> xs;
        for (engine::Node* n : d) xs.insert(n->getPositionX());
        EXPECT_EQ(d.size(), 4u) << "after " << (i + 1) * 47 << " s";
        EXPECT_EQ(xs.size(), 4u);
    }
}

// ---- Play ----

struct PlayCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int lives;
    bool timerUnlocked, infinite;
    // LifeOver and LifeLess are the two life popups, PowerUps is the popup for choosing power-ups,
    // and Round means that play starts with no popup.
    enum Outcome { LifeOver, LifeLess, PowerUps, Round } outcome;
};

class MenuPlayTest : public MenuTest, public ::testing::WithParamInterface<PlayCase> {};

// Play checks the lives first and the unlocks second: a life popup wins over the power-up popup,
// and infinite lives skip the life check. Whatever the outcome, the start is logged once and the
// busy flag is down again.
TEST_P(MenuPlayTest, PlayChoosesByLivesAndUnlocks) {
    const PlayCase& c = GetParam();
    seed(c.lives, {}, {{"TimerBonus", c.timerUnlocked}, {"InfiniteLife", c.infinite}});
    launchToMenu();
    pressPlay();
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Game Started"), 1);
    EXPECT_FALSE(round()->menuBusy);
    MenuLayer* m = menu();
    switch (c.outcome) {
        // Both life popups have their own tag range, 300 to 304 here and 200 to 205 for low lives,
        // so checking both tells which one opened.
        case PlayCase::LifeOver:
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(tagged(m, 300, 304).size(), 5u);
            EXPECT_TRUE(tagged(m, 200, 205).empty());
            EXPECT_NE(labelWithText(m, "Your LIVES are OVER, use coins to BUY Lives."), nullptr);
            // For the case with -2 lives this means that a negative count has been brought up to
            // zero.
            EXPECT_EQ(game()->global_Life, 0);
            EXPECT_TRUE(m->popupOpen);
            EXPECT_FALSE(m->isBackKeyEnabled());
            break;
        case PlayCase::LifeLess:
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(tagged(m, 200, 205).size(), 6u);
            EXPECT_NE(labelWithText(m, "You are LOW on LIVES, would you like to BUY LIVES?"), nullptr);
            EXPECT_TRUE(m->popupOpen);
            break;
        // Tag 204 belongs to the popup and 305 is the Use button of the timer row, the one
        // power-up unlocked in these cases. The countdown tick is stopped while the player
        // chooses.
        case PlayCase::PowerUps:
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(tagged(m, 204).size(), 1u);
            EXPECT_EQ(tagged(m, 305).size(), 1u);
            EXPECT_FALSE(m->isScheduled(&MenuLayer::tick));
            EXPECT_TRUE(m->popupOpen);
            break;
        // Starting the round removes the menu, so a null menu is the expected result here.
        case PlayCase::Round:
            EXPECT_EQ(m, nullptr);
            EXPECT_NE(roundLayer(), nullptr);
            EXPECT_TRUE(round()->playFromMenu);
            break;
    }
    if (c.outcome != PlayCase::Round) {
        EXPECT_EQ(roundLayer(), nullptr);
    }
}

// The limits sit at 0 and 3: zero or fewer lives are over, one and two are low, three and more may
// play. With one infinite life count the stored 1 is ignored, and the unlocked timer leads to the
// power-ups.
INSTANTIATE_TEST_SUITE_P(
    Lives, MenuPlayTest,
    ::testing::Values(PlayCase{"negative", -2, true, false, PlayCase::LifeOver},
                      PlayCase{"none", 0, false, false, PlayCase::LifeOver},
                      PlayCase{"one", 1, true, false, PlayCase::LifeLess},
                      PlayCase{"two", 2, false, false, PlayCase::LifeLess},
                      PlayCase{"threeLocked", 3, false, false, PlayCase::Round},
                      PlayCase{"threeUnlocked", 3, true, false, PlayCase::PowerUps},
                      PlayCase{"tenUnlocked", 10, true, false, PlayCase::PowerUps},
                      PlayCase{"noneButInfinite", 0, false, true, PlayCase::Round},
                      PlayCase{"oneButInfinite", 1, true, true, PlayCase::PowerUps}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, PlayPressedTwiceStartsOneDustEffect) {
    seed(10);
    launchToMenu();
    tap(kPlayX, kPlayY);
    // The second tap lands while the dust from the first is still running. A second effect would
    // also log the start twice, which the count after the wait would show.
    tap(kPlayX, kPlayY);
    EXPECT_EQ(findAll<m9Animation>().size(), 1u);
    wait(1.1);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Game Started"), 1);
    EXPECT_NE(roundLayer(), nullptr);
}

TEST_F(MenuTest, SettingsDuringTheDustDoesNothing) {
    seed(10);
    launchToMenu();
    tap(kPlayX, kPlayY);
    // The screen is looked for at once and again after the dust, so a press that was merely put
    // off would be noticed too.
    tap(kSettingsX, kSettingsY);
    EXPECT_EQ(find<SettingLayer>(), nullptr);
    wait(1.1);
    EXPECT_NE(roundLayer(), nullptr);
    EXPECT_EQ(find<SettingLayer>(), nullptr);
}

TEST_F(MenuTest, PlayThenBackKeyThenNoLeavesAWorkingMenu) {
    seed(10);
    launchToMenu();
    tap(kPlayX, kPlayY);
    back();
    ASSERT_NE(find<backBuutonCallLayer>(), nullptr);
    // The dust ends under the quit confirmation: no round, no popup.
    wait(1.1);
    EXPECT_EQ(roundLayer(), nullptr);
    // Closing the confirmation must also leave the busy flag from the interrupted Play cleared, or
    // the menu would look normal and ignore its buttons. Playing a round afterwards proves that it
    // works.
    tap(kNoX, kNoY);
    EXPECT_EQ(find<backBuutonCallLayer>(), nullptr);
    EXPECT_TRUE(idle(menu()));

    playRound();
    EXPECT_NE(roundLayer(), nullptr);
}

TEST_F(MenuTest, BackKeyOpensTheQuitConfirmationOverADeadMenu) {
    seed(10);
    launchToMenu();
    back();
    auto* quit = find<backBuutonCallLayer>();
    ASSERT_NE(quit, nullptr);
    // The confirmation is a child of the menu, drawn above it at z 100, so the menu still exists
    // underneath and has to refuse the Play press itself.
    EXPECT_EQ(quit->getParent(), menu());
    EXPECT_EQ(quit->getZOrder(), 100);
    EXPECT_TRUE(round()->quitPopupOpen);
    tap(kPlayX, kPlayY);
    wait(1.1);
    EXPECT_TRUE(findAll<m9Animation>().empty());
    EXPECT_EQ(roundLayer(), nullptr);
}

// Goes through the seven buttons in one launch. Each back key press replaces the menu, and the
// next button is pressed on the new one, so a flag left over from one sub-screen would break the
// following step.
TEST_F(MenuTest, BackKeyOnASubScreenEndsInANewIdleMenu) {
    seed(10, {{"GoldBricks", 3}});
    launchToMenu();
    // A null event means that no log call is checked for that button.
    const struct {
        const char* name;
        float x, y;
        const char* event;
    } buttons[] = {{"settings", kSettingsX, kSettingsY, nullptr},
                   {"instructions", 147, 319, nullptr},
                   {"credits", 311, 148, "Credits Clicked"},
                   {"inventory", 186, 148, "Inventory Clicked"},
                   {"shop", 439, 55, "Store Clicked"},
                   {"bricks plus", 74, 693, "Store Clicked"},
                   {"lives", 417, 691, "Life Clicked"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        MenuLayer* before = menu();
        // The shop and the bricks plus log the same event, so the count is compared with its value
        // before the tap and not with 1.
        int events = b.event ? hostCallsTo("CallFlurryLog", b.event) : 0;
        tap(b.x, b.y);
        ASSERT_TRUE(before->subScreenOpen);
        // Countdown and fog both stop under a sub-screen; the new menu starts its fog again.
        EXPECT_FALSE(before->isScheduled(&MenuLayer::tick));
        EXPECT_FALSE(before->isScheduled(&MenuLayer::addFogAnim));
        if (b.event) {
            EXPECT_EQ(hostCallsTo("CallFlurryLog", b.event), events + 1);
        }
        // The old menu goes away here, so `before` must not be used past this line.
        back();
        MenuLayer* after = menu();
        ASSERT_NE(after, nullptr);
        // One child is left in the game: the sub-screen and the old menu are both gone, not just
        // hidden.
        EXPECT_EQ(game()->getChildren().size(), 1u);
        EXPECT_EQ(game()->getChildren()[0], after);
        EXPECT_TRUE(idle(after));
        EXPECT_EQ(find<backBuutonCallLayer>(), nullptr);
        EXPECT_TRUE(after->isScheduled(&MenuLayer::addFogAnim));
    }
}

TEST_F(MenuTest, CoinPlusDoesNothing) {
    seed(10);
    launchToMenu();
    // Counts taken before the tap catch a log call or an added node that the idle flags alone
    // wouldn't show.
    size_t calls = hostCalls().size(), children = menu()->getChildren().size();
    tap(247, 693);
    EXPECT_TRUE(idle(menu()));
    EXPECT_EQ(menu()->getChildren().size(), children);
    EXPECT_EQ(hostCalls().size(), calls);
    EXPECT_EQ(find<InappPurchaseLayer>(), nullptr);
}

TEST_F(MenuTest, SocialButtonsOpenThePageAndPost) {
    seed(10);
    launchToMenu();
    tap(29, 73);
    tap(115, 61);
    ASSERT_EQ(hostCallsTo("openURL"), 1);
    ASSERT_EQ(hostCallsTo("PostOnTwitter"), 1);
    // The log events are in the same list of host calls, so the two calls of interest are picked
    // out by method before their arguments are compared.
    for (const HostCall& c : hostCalls()) {
        if (c.method == "openURL") {
            EXPECT_EQ(c.args, std::vector<std::string>{hostLink("facebook")});
        }
        if (c.method == "PostOnTwitter") {
            EXPECT_EQ(c.args, std::vector<std::string>{
                                  "I Love playing Gloamhollow. Beat my scores! Play Today! Its Free!"});
        }
    }
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Facebook"), 1);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", "Twitter"), 1);
    // The menu stays open after these two buttons, yet its fog schedule is stopped.
    EXPECT_FALSE(menu()->isScheduled(&MenuLayer::addFogAnim));
}

TEST_F(MenuTest, TallWindowShiftsTheMenuUp) {
    // The size must be set before the launch, because the offset is worked out while the menu is
    // built. The whole menu moves up by 27, so the tap on Play needs the same shift.
    engine::Director::get().setDesignSize({480, 854});
    seed(10);
    launchToMenu();
    EXPECT_EQ(menu()->yOffset, 27);
    tap(kPlayX, kPlayY + 27);
    wait(1.1);
    EXPECT_NE(roundLayer(), nullptr);
}

TEST_F(MenuTest, BuildingTheMenuLiftsAGlobalPause) {
    seed(10);
    launchToMenu();
    engine::Director::get().pause();
    // The new menu has to lift the pause itself, since its countdown and fog can't run while the
    // director is paused.
    game()->addMenuLayer(nullptr);
    EXPECT_FALSE(engine::Director::get().isPaused());
}

}  // namespace

// The fog draws from the round's generator, which each launch seeds from its
// second: launches a second apart start their fog in different places.
TEST_F(MenuTest, EachLaunchSecondStartsTheFogElsewhere) {
    std::set<float> xs;
    for (int s = 0; s < 8; ++s) {
        // The framework has already called SetUp once and calls TearDown at the end, so tearing
        // down first keeps the calls in pairs and gives each pass a fresh app.
        TearDown();
        SetUp();
        // The clock is set after SetUp and before the launch, because the launch reads the second
        // for its seed.
        engine::WallClock::set(kClockStart + s);
        seed(10);
        launchToMenu();
        std::vector<engine::Node*> fog = withImage(menu(), "fog.png");
        ASSERT_EQ(fog.size(), 1u);
        xs.insert(fog[0]->getPositionX());
    }
    // Six different places out of eight leave room for two chance repeats; a seed that ignored the
    // clock would give one.
    EXPECT_GE(xs.size(), 6u);
}
