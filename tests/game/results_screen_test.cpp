// The results screen: settling the round into the record, the level bar and
// its popup, and the ways on (play again, menu, back key, sharing).
#include <set>

#include "game/bridge/HostLinks.h"
#include "game/screens/m9Animation.h"
#include "tests/game/popup_support.h"

using namespace screenstest;

namespace {

// Opens the results screen on a seeded record and checks what the round's stars and score do to
// it, in memory and in the store, and what the screen shows. openResults() seeds the record, goes
// to the menu, sets the stars and adds the screen. The settlement is done when it returns, while
// the bar, popup and effect may still run and hold back the buttons, so tests that press one wait
// for buttonsEnabled first. Loops that need a new record call TearDown() and SetUp() themselves
// between cases.
constexpr float kPlayAgainX = 346, kPlayAgainY = 197;
const char* kStarSound = "Sounds/MATCH 3 BEGNING FX OPT 2.mp3";

class ResultsTest : public ScreensFixture {
protected:
    // The results screen of a round that earned `stars`, over the menu of a
    // record seeded with `ints` (10 lives unless given).
    GameOverLayer* openResults(long score, int stars, std::map<std::string, int> ints = {},
                               std::map<std::string, bool> bools = {}) {
        // count() comes first because ints["Life"] on a missing key would insert a 0 and start the
        // record without lives.
        int lives = ints.count("Life") ? ints["Life"] : 10;
        seed(lives, ints, bools);
        launchToMenu();
        // Set before the screen is created, because the settlement takes the earned stars from
        // here.
        round()->roundMatchCount = stars;
        GameOverLayer* r = GameOverLayer::create(score);
        // The same z-order as after a played round, which the last test checks.
        game()->addChild(r, 10);
        step();
        return r;
    }

    // Steps until the buttons take presses (bar, level popup and effect done).
    bool waitForButtons(GameOverLayer* r, double seconds = 10) {
        // At 60 steps a second the default gives up after 600 steps and returns false, so a screen
        // that stays locked fails the test instead of hanging it.
        for (int i = 0; i < seconds * 60 && !r->buttonsEnabled; ++i) step();
        return r->buttonsEnabled;
    }

    // Picks animations by the frame they show at the moment of the call: rfind(prefix, 0) == 0
    // means that the name starts with the prefix. Animations without a sprite are skipped.
    static std::vector<m9Animation*> animations(engine::Node* parent, const std::string& prefix) {
        std::vector<m9Animation*> out;
        for (engine::Node* child : parent->getChildren())
            if (auto* a = dynamic_cast<m9Animation*>(child);
                a && a->animSprite && a->animSprite->frameName().rfind(prefix, 0) == 0)
                out.push_back(a);
        return out;
    }
};

// level, held and stars go in; the fields ending in 2 are expected afterwards. bricks2 is the
// gain, not the new total.
struct SettleCase {
    const char* name;
    int level, held, stars;
    int level2, held2, bricks2;
};

class ResultsSettleTest : public ResultsTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(ResultsSettleTest, StarsSettleIntoCoinsAndLevels) {
    const SettleCase& c = GetParam();
    // Starting from 40 coins and 7 bricks lets the checks tell adding from overwriting.
    openResults(100, c.stars,
                {{"CurrentLevel", c.level}, {"CurrentLevelStarCount", c.held}, {"TotalCoins", 40},
                 {"GoldBricks", 7}});
    GameScene* g = game();
    EXPECT_EQ(g->global_TotalCoins, 40 + c.stars);
    EXPECT_EQ(g->global_CurrentLevel, c.level2);
    EXPECT_EQ(g->global_CurrentLevelStarCount, c.held2);
    EXPECT_EQ(g->global_GoldBricks, 7 + c.bricks2);
    EXPECT_EQ(store().getInt("CurrentLevel"), c.level2);
    EXPECT_EQ(store().getInt("CurrentLevelStarCount"), c.held2);
    EXPECT_EQ(store().getInt("TotalCoins"), 40 + c.stars);
    EXPECT_EQ(store().getInt("GoldBricks"), 7 + c.bricks2);
    char event[32];
    // The event names the level that was cleared, not the one reached.
    std::snprintf(event, sizeof event, "Level %d Cleared", c.level);
    EXPECT_EQ(hostCallsTo("CallFlurryLog", event), c.level2 != c.level ? 1 : 0);
}

// Clearing takes the level's threshold off and carries the rest. oneLevelOnly has 100 + 1000 - 150
// = 950, more than level 2's 250, and still goes up by one. Level 20 needs 2200, so 2190 + 25
// leaves 15. Above level 100 the threshold stays 11000: 10990 + 25 leaves 15, while 10000 + 25
// clears nothing and brings no brick.
INSTANTIATE_TEST_SUITE_P(
    Levels, ResultsSettleTest,
    ::testing::Values(SettleCase{"partial", 1, 0, 25, 1, 25, 0},
                      SettleCase{"exactClearCarriesNothing", 1, 125, 25, 2, 0, 1},
                      SettleCase{"oneLevelOnly", 1, 100, 1000, 2, 950, 1},
                      SettleCase{"level3", 3, 370, 25, 4, 20, 1},
                      SettleCase{"clearing20GivesTwo", 20, 2190, 25, 21, 15, 2},
                      SettleCase{"clearing30GivesThree", 30, 2490, 25, 31, 15, 3},
                      SettleCase{"clearing40GivesFour", 40, 3490, 25, 41, 15, 4},
                      SettleCase{"level100", 100, 10990, 25, 101, 15, 4},
                      SettleCase{"above100KeepsTheLastThreshold", 150, 10990, 25, 151, 15, 4},
                      SettleCase{"above100NotCleared", 150, 10000, 25, 150, 10025, 0}),
    [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, ThresholdsFollowTheLevelTableAndStopAtItsEnds) {
    GameOverLayer* r = openResults(0, 0);
    struct {
        // Many pairs sit on both sides of a change, such as 12 and 13 or 22 and 23. Levels below 1
        // read as level 1, and those above 100 as level 100.
        int level, stars;
    } cases[] = {{1, 150},   {2, 250},   {10, 1250},  {11, 1250},  {12, 1250},  {13, 1875},
                 {15, 1875}, {16, 1900}, {19, 1900},  {20, 2200},  {22, 2200},  {23, 2500},
                 {32, 2500}, {33, 3500}, {40, 3500},  {41, 3625},  {100, 11000}, {101, 11000},
                 {5000, 11000}, {0, 150}, {-3, 150}};
    for (auto c : cases) EXPECT_EQ(r->thresholdFor(c.level), c.stars) << "level " << c.level;
}

TEST_F(ResultsTest, HighScoreOnlyWhenBeaten) {
    for (int score : {5000, 2000}) {
        SCOPED_TRACE(score);
        // The second score needs a new game and record, or it would be compared with the 5000 of
        // the first pass.
        TearDown();
        SetUp();
        openResults(score, 0, {{"HighScore", 3000}});
        bool beaten = score > 3000;
        EXPECT_EQ(game()->global_HighScore, beaten ? score : 3000);
        EXPECT_EQ(store().getInt("HighScore"), beaten ? score : 3000);
        EXPECT_EQ(game()->lastRoundScore, score);
        EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 HIGH SCORE OPT 2.mp3"), beaten ? 1 : 0);
        EXPECT_TRUE(logged(beaten ? "Game Center HighScore Send" : "Game Center regular score Send"));
    }
}

TEST_F(ResultsTest, ReachingAnUnlockLevelSetsItsFlag) {
    const struct {
        int level, threshold;
        // A pointer to member lets one loop check four different flags; null means that the level
        // must not set any of them.
        bool GameScene::*flag;
    } cases[] = {{11, 1250, &GameScene::global_TimerBonus},
                 {17, 1900, &GameScene::global_StarBonus},
                 {24, 2500, &GameScene::global_SplashBonus},
                 {31, 2500, &GameScene::global_DestroyerBonus},
                 {12, 1250, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        // The record is 25 stars short and the round earns 25, so the level is exactly cleared: at
        // level 11, 1225 + 25 = 1250.
        openResults(0, 25, {{"CurrentLevel", c.level}, {"CurrentLevelStarCount", c.threshold - 25}});
        GameScene* g = game();
        ASSERT_EQ(g->global_CurrentLevel, c.level + 1);
        // The flags add up as 0 or 1, so a sum of 1 also rules out a second unlock.
        int unlocked = g->global_TimerBonus + g->global_StarBonus + g->global_SplashBonus +
                       g->global_DestroyerBonus;
        EXPECT_EQ(unlocked, c.flag ? 1 : 0);
        if (c.flag) {
            EXPECT_TRUE(g->*c.flag);
        }
    }
}

TEST_F(ResultsTest, UsageCountsUnlockPowerUps) {
    // The timer needs 100 lane clears. The others need more of them and a use count as well: star
    // 300 and 400 timers, splash 500 and 200 stars, destroyer 700 and 100 splashes. The fifth case
    // has the uses but 99 lane clears and gets nothing. In the sixth 699 lane clears suffice for
    // the timer, while the use counts are each one short.
    const struct {
        std::map<std::string, int> counts;
        std::set<std::string> unlocked;
    } cases[] = {
        {{{"CountLaneClear", 100}}, {"TimerBonus"}},
        {{{"CountLaneClear", 300}, {"CountTimerUsed", 400}}, {"TimerBonus", "StarBonus"}},
        {{{"CountLaneClear", 500}, {"CountStarUsed", 200}}, {"TimerBonus", "SplashBonus"}},
        {{{"CountLaneClear", 700}, {"CountSplashUsed", 100}}, {"TimerBonus", "DestroyerBonus"}},
        {{{"CountLaneClear", 99}, {"CountTimerUsed", 400}, {"CountStarUsed", 200},
          {"CountSplashUsed", 100}},
         {}},
        {{{"CountLaneClear", 699}, {"CountTimerUsed", 399}, {"CountStarUsed", 199},
          {"CountSplashUsed", 99}},
         {"TimerBonus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts.at("CountLaneClear"));
        TearDown();
        SetUp();
        // No stars are earned, so no level is cleared and a flag can come from the counts alone.
        openResults(0, 0, c.counts);
        for (const char* key : {"TimerBonus", "StarBonus", "SplashBonus", "DestroyerBonus"})
            EXPECT_EQ(store().getBool(key), c.unlocked.count(key) > 0) << key;
    }
}

TEST_F(ResultsTest, NoStarsEnableTheButtonsAtTheFirstStep) {
    GameOverLayer* r = openResults(0, 0, {{"CurrentLevelStarCount", 30}});
    // 30 of 150 stars: 16 segments held, drawn from 0 to 16.
    EXPECT_EQ(withImage(r, "lvl_bar1p.png").size(), 17u);
    EXPECT_TRUE(animations(r, "starEff00").empty());
    EXPECT_EQ(effectsPlayed(kStarSound), 0);
    // The buttons start out locked even when there is nothing to animate.
    EXPECT_FALSE(r->buttonsEnabled);
    wait(0.1);
    EXPECT_TRUE(r->buttonsEnabled);
    EXPECT_EQ(withImage(r, "lvl_bar1p.png").size(), 17u);
}

// Whenever the settlement raised the level the screen shows it, also when
// the held and earned 80ths of the bar, each rounded down, do not pass 80.
TEST_F(ResultsTest, EveryLevelClearWrapsTheBarAndShowsThePopupAndTheEffect) {
    // Eightieths are stars * 80 / 150, rounded down: 125 gives 66 and 25 gives 13, together 79,
    // although 125 + 25 = 150 clears the level. A screen that waited for the sum to reach 80 would
    // miss this clear. In the last case 100 + 25 = 125 falls short of 150.
    const struct {
        int held, earned;
        const char* what;
        bool cleared;
    } cases[] = {{125, 25, "66 + 13 eightieths", true},
                 {1, 149, "0 + 79 eightieths", true},
                 {75, 75, "40 + 40: exactly the end", true},
                 {140, 25, "74 + 13: past the end", true},
                 {100, 25, "53 + 13: not cleared", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GameOverLayer* r = openResults(0, c.earned, {{"CurrentLevelStarCount", c.held}});
        ASSERT_EQ(game()->global_CurrentLevel, c.cleared ? 2 : 1);
        ASSERT_TRUE(waitForButtons(r));
        EXPECT_EQ(r->barWrapped, c.cleared);
        EXPECT_EQ(r->levelLabel->getString(), c.cleared ? "2" : "1");
        engine::Node* popup = r->getChildByTag(101);
        // Compared as a bool, so the popup also has to be absent when the level was not cleared.
        ASSERT_EQ(popup != nullptr, c.cleared);
        if (popup) {
            EXPECT_EQ(popup->getChildByTag(999)->text(), "2");
        }
        EXPECT_EQ(animations(r, "icon00").size(), c.cleared ? 1u : 0u) << "the level-up effect";
    }
}

TEST_F(ResultsTest, AWrapShowsTheLevelPopupAndThenTheLevelUpEffect) {
    // 140 + 25 of 150: the bar wraps, 15 carried into level 2's 250.
    GameOverLayer* r = openResults(0, 25, {{"CurrentLevelStarCount", 140}});
    // After a second the bar has wrapped and the popup is up, but the effect is still to come, so
    // the buttons have to be locked.
    wait(1);
    EXPECT_TRUE(r->barWrapped);
    EXPECT_EQ(r->levelLabel->getString(), "2");
    engine::Node* popup = r->getChildByTag(101);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getChildByTag(999), nullptr);
    EXPECT_EQ(popup->getChildByTag(999)->text(), "2");
    EXPECT_FALSE(r->buttonsEnabled);
    // A press at this point must be ignored and start no round.
    tap(kPlayAgainX, kPlayAgainY);
    EXPECT_EQ(roundLayer(), nullptr);

    ASSERT_TRUE(waitForButtons(r));
    EXPECT_EQ(animations(r, "icon00").size(), 1u);
    EXPECT_EQ(effectsPlayed(kStarSound), 2);
}

TEST_F(ResultsTest, BackKeyDuringTheBarLeavesForTheMenuWithTheRecordSaved) {
    GameOverLayer* r = openResults(700, 100, {{"TotalCoins", 5}});
    // The bar is still running, so the values read from the store below were saved before it
    // ended: 5 + 100 = 105 coins, and 100 stars held, short of the 150 for level 2. The back key
    // works although the buttons are locked.
    ASSERT_FALSE(r->buttonsEnabled);
    back();
    EXPECT_EQ(results(), nullptr);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(store().getInt("TotalCoins"), 105);
    EXPECT_EQ(store().getInt("CurrentLevel"), 1);
    EXPECT_EQ(store().getInt("CurrentLevelStarCount"), 100);
}

TEST_F(ResultsTest, PlayAgainWithNoLivesOffersLivesUnlessInfinite) {
    for (bool infinite : {false, true}) {
        SCOPED_TRACE(infinite ? "infinite" : "none");
        TearDown();
        SetUp();
        // Life goes in through ints, where it replaces the default of 10 lives.
        GameOverLayer* r = openResults(0, 0, {{"Life", 0}}, {{"InfiniteLife", infinite}});
        ASSERT_TRUE(waitForButtons(r));
        tap(kPlayAgainX, kPlayAgainY);
        if (infinite) {
            EXPECT_NE(roundLayer(), nullptr);
            EXPECT_EQ(results(), nullptr);
        } else {
            EXPECT_EQ(tagged(r, 300, 304).size(), 5u);
            EXPECT_NE(labelWithText(r, "Your LIVES are OVER, use coins to BUY Lives"), nullptr);
            EXPECT_TRUE(r->popupOpen);
            // The back key stays on under this popup, while the power-up popup in the next test
            // turns it off.
            EXPECT_TRUE(r->isBackKeyEnabled());
            tap(kCloseX, kCloseY);
            EXPECT_FALSE(r->popupOpen);
            EXPECT_TRUE(tagged(r, 300, 304).empty());
        }
    }
}

TEST_F(ResultsTest, PowerUpPopupTakesOverTheCoinsLabel) {
    GameOverLayer* r = openResults(0, 0, {{"TotalCoins", 450}}, {{"StarBonus", true}});
    ASSERT_TRUE(waitForButtons(r));
    // Kept for comparing addresses and not read again, since the popup puts another label in its
    // place.
    engine::Label* before = r->coinsLabel.get();
    tap(kPlayAgainX, kPlayAgainY);
    ASSERT_TRUE(r->popupOpen);
    EXPECT_FALSE(r->isBackKeyEnabled());
    ASSERT_NE(r->coinsLabel.get(), before);
    // The second Use button buys the star power: 450 - 400 = 50 coins, which the new label has to
    // show.
    tap(kUseX, kUseY[1]);
    EXPECT_EQ(r->coinsLabel->getString(), "50");
    EXPECT_TRUE(game()->useStarPower);
    tap(kPopupPlayX, kPowerPlayY);
    EXPECT_NE(roundLayer(), nullptr);
}

TEST_F(ResultsTest, SharingSendsTheScoreMessage) {
    GameOverLayer* r = openResults(4321, 0);
    ASSERT_TRUE(waitForButtons(r));
    tap(72, 55);
    tap(157, 45);
    const std::string message =
        "I just scored 4321 points in Gloamhollow. Beat my scores! Play Today! Its Free!";
    // The counts are asserted before the loop, which would check nothing if no call had been made.
    ASSERT_EQ(hostCallsTo("PostOnFacebook"), 1);
    ASSERT_EQ(hostCallsTo("PostOnTwitter"), 1);
    for (const HostCall& c : hostCalls()) {
        if (c.method == "PostOnFacebook") {
            EXPECT_EQ(c.args, (std::vector<std::string>{"Gloamhollow", hostLink("web"), message}));
        }
        if (c.method == "PostOnTwitter") {
            EXPECT_EQ(c.args, std::vector<std::string>{message});
        }
    }
}

TEST_F(ResultsTest, ARoundEndsInTheResultsScreen) {
    seed(10);
    launchToMenu();
    playRound();
    // Long enough for the round to run out by itself and bring up the results.
    wait(66);
    GameOverLayer* r = results();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getParent(), game());
    EXPECT_EQ(r->getZOrder(), 10);
    // The round's layer stays underneath the results until the player leaves them.
    EXPECT_NE(roundLayer(), nullptr);
    EXPECT_FALSE(game()->roundInProgress);
    // The seed sets no coins, so the saved total is just what the round earned.
    EXPECT_EQ(store().getInt("TotalCoins"), round()->roundMatchCount);
    ASSERT_TRUE(waitForButtons(r));
    tap(115, 191);
    EXPECT_NE(menu(), nullptr);
    EXPECT_EQ(roundLayer(), nullptr);
}

}  // namespace
