// The pause screen over a round: resume, sound, main menu, retry through the
// life rules, and a round that stays frozen under the retry's popups.
#include "game/board/Box.h"
#include "game/screens/InappPurchaseLayer.h"
#include "tests/game/popup_support.h"

using namespace screenstest;

namespace {

// Tap points in design coordinates. The first is the pause button on the round; the others are the
// buttons of the pause screen.
constexpr float kPauseX = 433, kPauseY = 690;
constexpr float kSoundX = 124, kSoundY = 321;
constexpr float kMenuX = 115, kMenuY = 192;
constexpr float kRetryX = 357, kRetryY = 188;
constexpr float kResumeX = 345, kResumeY = 324;
const char* kInGameMusic = "Sounds/MATCH 3 IN-GAME MUSIC FASTER FNL.mp3";

// Brings a round to its pause screen by either route. Two kinds of pause matter here: the
// director's, which stops the whole app, and the layer's own, which holds the round still while
// popups run above it.
class PauseTest : public ScreensFixture {
protected:
    // A running round, paused by its pause button or by leaving the app.
    InGameMainLayer* pausedRound(int lives = 10, bool unlocked = false, bool byForeground = false) {
        // Unlocking the timer is what makes Play stop at the power-up popup, so `unlocked` decides
        // which way the round is reached and later what Retry offers.
        seed(lives, {}, {{"TimerBonus", unlocked}});
        launchToMenu();
        if (unlocked) {
            // Through the menu's power-up popup without taking anything.
            pressPlay();
            tap(kPopupPlayX, kPowerPlayY);
            EXPECT_TRUE(waitForPlay());
        } else {
            playRound();
        }
        InGameMainLayer* layer = roundLayer();
        // Lets the round's clock run for a while, so that the pause falls in the middle of play.
        wait(2);
        // Leaving the app and coming back must end at the same pause screen as the button.
        if (byForeground) {
            app_.applicationDidEnterBackground();
            app_.applicationWillEnterForeground();
        } else {
            tap(kPauseX, kPauseY);
        }
        // A fatal assertion can't be used in a function that returns a value, so a missing pause
        // screen is reported here and the caller goes on.
        EXPECT_NE(pause(), nullptr);
        return layer;
    }

    // True when nothing of the round advances: its clock, its own actions.
    static bool frozen(InGameMainLayer* layer) { return layer->isPausedSelf(); }

    // Searches the whole tree for both images, so an old button left under the new one is counted
    // as well.
    std::vector<engine::ImageButton*> soundButtons() {
        std::vector<engine::ImageButton*> out;
        for (engine::ImageButton* b : findAll<engine::ImageButton>())
            if (b->frameName() == "sound_btn.png" || b->frameName() == "soundoff_btn.png")
                out.push_back(b);
        return out;
    }

    // Copies the tile pointers of 7 columns by 9 rows, not the tiles. Comparing two snapshots
    // shows whether a tile was moved or replaced.
    static void snapshot(InGameMainLayer* layer, Box* out[7][9]) {
        for (int c = 0; c < 7; c++)
            for (int r = 0; r < 9; r++) out[c][r] = layer->board[c][r];
    }
};

TEST_F(PauseTest, ResumeByButtonOrBackKeyRunsTheRoundAgain) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "button");
        TearDown();
        SetUp();
        InGameMainLayer* layer = pausedRound();
        EXPECT_TRUE(engine::Director::get().isPaused());
        EXPECT_FALSE(round()->inputEnabled);
        int second = layer->roundSecond;
        // The director is paused, so two seconds of waiting must leave the round's clock where it
        // was.
        wait(2);
        EXPECT_EQ(layer->roundSecond, second);

        if (byKey)
            back();
        else
            tap(kResumeX, kResumeY);
        EXPECT_EQ(pause(), nullptr);
        // Resume has to undo the director's pause and the layer's, and to restore the input and
        // progress flags; the round would stay dead with one of them missing.
        EXPECT_FALSE(engine::Director::get().isPaused());
        EXPECT_FALSE(frozen(layer));
        EXPECT_TRUE(round()->inputEnabled);
        EXPECT_FALSE(round()->backOverlayOpen);
        EXPECT_TRUE(game()->roundInProgress);
        EXPECT_FALSE(game()->pauseShown);
        wait(2);
        // At least one second must have been counted. The exact number depends on where in a
        // second the pause fell.
        EXPECT_GE(layer->roundSecond, second + 1);
    }
}

TEST_F(PauseTest, ForegroundReturnFreezesTheRoundAndResumesLikeThePauseButton) {
    InGameMainLayer* layer = pausedRound(10, false, true);
    // This route freezes the layer on top of pausing the director. Lifting only the director's
    // pause would leave the clock standing, which the last check would catch.
    EXPECT_TRUE(frozen(layer));
    EXPECT_TRUE(engine::Director::get().isPaused());
    tap(kResumeX, kResumeY);
    EXPECT_EQ(pause(), nullptr);
    EXPECT_FALSE(frozen(layer));
    EXPECT_FALSE(engine::Director::get().isPaused());
    int second = layer->roundSecond;
    wait(2);
    EXPECT_GE(layer->roundSecond, second + 1);
}

TEST_F(PauseTest, ResumeRemovesChainGlowsAndResetsTileScale) {
    InGameMainLayer* layer = pausedRound();
    Box* tile = layer->board[3][3];
    // Imitates a chain that was being drawn when the pause came: one shrunken tile and one glow
    // that is both a child of the layer and in its list.
    tile->setScale(0.8f);
    engine::Sprite* glow = engine::Sprite::create();
    layer->addChild(glow);
    layer->chainGlows.push_back(glow);
    // The weak reference tells whether the glow was really destroyed; an empty list alone could
    // hide a sprite still shown on the layer.
    engine::Weak<engine::Sprite> glowLeft(glow);
    back();
    EXPECT_TRUE(layer->chainGlows.empty());
    EXPECT_FALSE(glowLeft);
    EXPECT_EQ(tile->getScale(), 1.0f);
}

TEST_F(PauseTest, SoundToggledTwiceLeavesOneButtonShowingTheState) {
    pausedRound();
    tap(kSoundX, kSoundY);
    // The button is swapped for one with the other image. Two buttons here would mean that the old
    // one stayed underneath.
    ASSERT_EQ(soundButtons().size(), 1u);
    EXPECT_EQ(soundButtons()[0]->frameName(), "soundoff_btn.png");
    EXPECT_FALSE(game()->soundOn);
    EXPECT_FALSE(audio().isMusicPlaying());

    tap(kSoundX, kSoundY);
    ASSERT_EQ(soundButtons().size(), 1u);
    EXPECT_EQ(soundButtons()[0]->frameName(), "sound_btn.png");
    EXPECT_TRUE(game()->soundOn);
    // Switching the sound on again must start the music of the round, with the pause screen still
    // open.
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(audio().music(), kInGameMusic);
    EXPECT_NE(pause(), nullptr);
}

TEST_F(PauseTest, MainMenuAndRetryClearThePaidChoices) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "main menu");
        TearDown();
        SetUp();
        InGameMainLayer* old = pausedRound();
        // The layer is expected to be destroyed below, so it is watched through a weak reference
        // instead of the raw pointer.
        engine::Weak<InGameMainLayer> oldLayer(old);
        // The choices are set directly and no coins are taken, so the count read next must be the
        // same afterwards.
        game()->useTimerPower = game()->useStarPower = true;
        game()->useSplashPower = game()->useSameTilePower = true;
        int coins = game()->global_TotalCoins;
        tap(retry ? kRetryX : kMenuX, retry ? kRetryY : kMenuY);
        EXPECT_FALSE(game()->useTimerPower || game()->useStarPower || game()->useSplashPower ||
                     game()->useSameTilePower);
        // The choices are dropped without giving coins back.
        EXPECT_EQ(game()->global_TotalCoins, coins);
        EXPECT_FALSE(engine::Director::get().isPaused());
        EXPECT_EQ(pause(), nullptr);
        // Both buttons destroy the old round; with Retry the layer found afterwards is a new one.
        EXPECT_FALSE(oldLayer);
        if (retry)
            EXPECT_NE(roundLayer(), nullptr);
        else
            EXPECT_NE(menu(), nullptr);
        EXPECT_TRUE(round()->inputEnabled);
    }
}

struct RetryCase {
    const char* name;
    int lives;
    bool unlocked, infinite;
    // Menu means that Retry leaves for the main menu, which happens here where the menu's own Play
    // would open the popup for no lives.
    enum Outcome { Menu, LifeLess, PowerUps, NewRound } outcome;
};

class PauseRetryTest : public PauseTest, public ::testing::WithParamInterface<RetryCase> {};

// Retry follows the life limits of the menu's Play, except that having no lives leads to the main
// menu. Where a popup opens, the old round stays beneath it; otherwise it is destroyed.
TEST_P(PauseRetryTest, RetryChoosesByLives) {
    const RetryCase& c = GetParam();
    // The round starts with ten lives so that no life popup gets in the way. The lives of the case
    // are set afterwards, just before Retry.
    InGameMainLayer* old = pausedRound(10, c.unlocked);
    engine::Weak<InGameMainLayer> oldLayer(old);
    game()->global_Life = c.lives;
    game()->global_InfiniteLife = c.infinite;
    tap(kRetryX, kRetryY);
    // The director runs again in all four outcomes, even where the pause screen stays open with a
    // popup.
    EXPECT_FALSE(engine::Director::get().isPaused());
    PauseLayer* p = pause();
    switch (c.outcome) {
        case RetryCase::Menu:
            EXPECT_NE(menu(), nullptr);
            EXPECT_EQ(p, nullptr);
            EXPECT_FALSE(oldLayer);
            break;
        case RetryCase::LifeLess:
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(tagged(p, 200, 205).size(), 6u);
            EXPECT_TRUE(p->popupOpen);
            // The back key stays enabled under this popup, while the power-up popup switches it
            // off.
            EXPECT_TRUE(p->isBackKeyEnabled());
            EXPECT_EQ(roundLayer(), old);
            break;
        case RetryCase::PowerUps:
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(tagged(p, 305).size(), 1u);
            // The old layer still exists, but the game no longer counts the round as in progress.
            EXPECT_FALSE(game()->roundInProgress);
            EXPECT_FALSE(p->isBackKeyEnabled());
            EXPECT_EQ(roundLayer(), old);
            break;
        case RetryCase::NewRound:
            EXPECT_EQ(p, nullptr);
            EXPECT_FALSE(oldLayer);
            EXPECT_NE(roundLayer(), nullptr);
            EXPECT_TRUE(round()->inputEnabled);
            break;
    }
    // Retry has cleared the score on each path, including the two where the old round is still on
    // screen.
    EXPECT_EQ(round()->roundScore, 0);
}

// Zero or fewer lives go to the menu, one and two to the low-lives popup. From there on the unlock
// decides between the power-up popup and a new round, and infinite lives override a count of zero.
INSTANTIATE_TEST_SUITE_P(
    Lives, PauseRetryTest,
    ::testing::Values(RetryCase{"none", 0, true, false, RetryCase::Menu},
                      RetryCase{"negative", -1, false, false, RetryCase::Menu},
                      RetryCase{"two", 2, true, false, RetryCase::LifeLess},
                      RetryCase{"one", 1, false, false, RetryCase::LifeLess},
                      RetryCase{"fiveUnlocked", 5, true, false, RetryCase::PowerUps},
                      RetryCase{"fiveLocked", 5, false, false, RetryCase::NewRound},
                      RetryCase{"noneButInfinite", 0, false, true, RetryCase::NewRound}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST_F(PauseTest, RoundStaysFrozenAndDeafUnderARetryPopup) {
    for (bool byForeground : {false, true}) {
        SCOPED_TRACE(byForeground ? "foreground return" : "pause button");
        TearDown();
        SetUp();
        InGameMainLayer* layer = pausedRound(10, false, byForeground);
        // Two lives make Retry open the low-lives popup.
        game()->global_Life = 2;
        tap(kRetryX, kRetryY);
        ASSERT_NE(pause(), nullptr);
        ASSERT_TRUE(pause()->popupOpen);
        // The director is running again at this point, so only the layer's own pause keeps the
        // round still. Losing it would let the clock run under the popup.
        EXPECT_FALSE(engine::Director::get().isPaused());
        EXPECT_TRUE(frozen(layer));
        EXPECT_FALSE(round()->inputEnabled);
        EXPECT_FALSE(game()->roundInProgress);

        Box* before[7][9];
        snapshot(layer, before);
        int second = layer->roundSecond, score = round()->roundScore;
        // The points are 62 apart, one tile to the next: four tiles along a row, then four up a
        // column. On a live board such drags could form chains.
        drag({{57, 105}, {119, 105}, {181, 105}, {243, 105}});
        drag({{57, 105}, {57, 167}, {57, 229}, {57, 291}});
        Box* after[7][9];
        snapshot(layer, after);
        // The same pointer in each cell means that no tile was moved, removed or put in place of
        // another.
        for (int c = 0; c < 7; c++)
            for (int r = 0; r < 9; r++) EXPECT_EQ(after[c][r], before[c][r]) << c << "," << r;
        EXPECT_EQ(round()->roundScore, score);

        // Longer than the whole round: no tick, no time-up, no results.
        wait(70);
        EXPECT_EQ(layer->roundSecond, second);
        EXPECT_EQ(results(), nullptr);
        ASSERT_NE(pause(), nullptr);
        EXPECT_TRUE(pause()->popupOpen);

        // A trip to the background under the popup adds no second pause screen.
        app_.applicationDidEnterBackground();
        app_.applicationWillEnterForeground();
        EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
        EXPECT_FALSE(engine::Director::get().isPaused());
    }
}

TEST_F(PauseTest, PressesAndBackKeyUnderARetryPopupAreIgnored) {
    InGameMainLayer* layer = pausedRound();
    game()->global_Life = 1;
    tap(kRetryX, kRetryY);
    ASSERT_TRUE(pause()->popupOpen);
    // The back key and the main menu button beneath the popup must both do nothing. Otherwise the
    // pause screen would resume or leave the round with the popup still open.
    back();
    tap(kMenuX, kMenuY);
    EXPECT_NE(pause(), nullptr);
    EXPECT_EQ(roundLayer(), layer);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_TRUE(frozen(layer));
}

TEST_F(PauseTest, ClosingTheRetryPopupReturnsToThePauseScreen) {
    InGameMainLayer* layer = pausedRound();
    game()->global_Life = 2;
    tap(kRetryX, kRetryY);
    // Closing the popup goes one step back and does not resume: the pause screen is open to
    // presses, but the round stays frozen until Resume is pressed.
    tap(kCloseX, kCloseY);
    PauseLayer* p = pause();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->popupOpen);
    EXPECT_TRUE(tagged(p, 200, 205).empty());
    EXPECT_TRUE(frozen(layer));
    EXPECT_FALSE(round()->inputEnabled);
    tap(kResumeX, kResumeY);
    EXPECT_EQ(pause(), nullptr);
    EXPECT_FALSE(frozen(layer));
    EXPECT_TRUE(round()->inputEnabled);
}

TEST_F(PauseTest, StoreFromTheRetryPopupLeadsToAWorkingMenu) {
    InGameMainLayer* layer = pausedRound();
    game()->global_Life = 2;
    tap(kRetryX, kRetryY);
    // The store button of the low-lives popup lies 80 below the point (240, 400).
    tap(240, 400 - 80);
    auto* store = find<InappPurchaseLayer>();
    ASSERT_NE(store, nullptr);
    // The store hangs on the pause screen, so the frozen round is still there behind it.
    EXPECT_EQ(store->getParent(), pause());
    EXPECT_TRUE(frozen(layer));
    EXPECT_FALSE(round()->inputEnabled);
    int second = layer->roundSecond;
    wait(3);
    EXPECT_EQ(layer->roundSecond, second);

    // Going back from the store opens the main menu and drops the round, instead of returning to
    // the pause screen.
    back();
    MenuLayer* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(roundLayer(), nullptr);
    EXPECT_FALSE(engine::Director::get().isPaused());
    // With the two lives left from before, Play would stop at the low-lives popup.
    game()->global_Life = 10;
    playRound();
    EXPECT_NE(roundLayer(), nullptr);
}

// Here Play in the low-lives popup offers the power-ups first if one is unlocked. On the main menu
// the same button starts the round directly.
TEST_F(PauseTest, LifeLessPlayGoesThroughThePowerUpsWhenOneIsUnlocked) {
    for (bool unlocked : {true, false}) {
        SCOPED_TRACE(unlocked ? "unlocked" : "locked");
        TearDown();
        SetUp();
        InGameMainLayer* old = pausedRound(10, unlocked);
        engine::Weak<InGameMainLayer> oldLayer(old);
        game()->global_Life = 2;
        tap(kRetryX, kRetryY);
        tap(kPopupPlayX, kLifeLessPlayY);
        if (unlocked) {
            PauseLayer* p = pause();
            ASSERT_NE(p, nullptr);
            // The range ends at 203 because tag 204 is also used by the power-up popup that has
            // just replaced this one.
            EXPECT_TRUE(tagged(p, 200, 203).empty());
            EXPECT_EQ(tagged(p, 305).size(), 1u);
            EXPECT_TRUE(p->popupOpen);
            // Changing from one popup to the other must not wake the old round; it is destroyed
            // once Play is pressed.
            EXPECT_TRUE(frozen(old));
            EXPECT_FALSE(round()->inputEnabled);
            tap(kPopupPlayX, kPowerPlayY);
        }
        EXPECT_EQ(pause(), nullptr);
        EXPECT_FALSE(oldLayer);
        ASSERT_NE(roundLayer(), nullptr);
        EXPECT_TRUE(round()->inputEnabled);
        // The new round must reach a playable state, so no part of the freeze was carried over to
        // it.
        EXPECT_TRUE(waitForPlay());
    }
}

}  // namespace
