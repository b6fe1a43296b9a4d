// The round clock, scoring, the combo and the insane mode.
#include <cmath>

#include "tests/game/board_support.h"

using boardtest::Snapshot;

namespace {

// Rows 7..0 with a group at the bottom left (so the move search never
// reshuffles) and no other group of three.
const std::vector<std::string> kGrouped = {"pbgpbgp", "gpbgpbg", "bgpbgpb", "pbgpbgp",
                                           "gpbgpbg", "bgpbgpb", "rbgpbgp", "rrbgpbg"};
// No tile has two neighbours of its kind among the visible rows.
const std::vector<std::string> kBlocked = {"rgrgrgr", "bpbpbpb", "grgrgrg", "pbpbpbp",
                                           "rgrgrgr", "bpbpbpb", "grgrgrg", "pbpbpbp"};

// Drives the clock and the combo by hand. startRound unschedules countDown unless told otherwise,
// so roundSecond keeps the value a test gives it until the test calls countDown itself.
class BoardClock : public BoardFixture {
protected:
    // Counts by exact file name over the whole audio log, so sounds played since the log began are
    // included.
    int effectsPlayed(const std::string& name) {
        int n = 0;
        for (const engine::AudioCall& c : audio().calls()) n += c.call == "playEffect" && c.name == name;
        return n;
    }
    // One successful move through the handler's bookkeeping at a clock second.
    void successfulMoveAt(int second) {
        // The combo's time window is measured on roundSecond, so it has to be set before the two
        // bookkeeping calls.
        layer()->roundSecond = second;
        layer()->comboAfterMove(true);
        layer()->comboAfterDrop();
    }
};

}  // namespace

TEST_F(BoardClock, ChainPointsNormalAndInsane) {
    ASSERT_TRUE(startRound());
    // Indexed by chain length. Fewer than three tiles score nothing, three and four give 60 a
    // tile, five jumps to 500, each further tile up to thirteen adds 160, and the fourteenth adds
    // only 60.
    const int normal[] = {0, 0, 0, 180, 240, 500, 660, 820, 980, 1140, 1300, 1460, 1620, 1780, 1840};
    for (int insane = 0; insane < 2; ++insane) {
        layer()->insaneMode = insane;
        for (int n = 0; n <= 14; ++n) {
            // Starting from 7 shows that the points are added to the score and that insane mode
            // doubles only the new points: a chain of three gives 7 + 360 = 367, not 374.
            round()->roundScore = 7;
            layer()->lastChainLength = n;
            layer()->ScoreValue();
            EXPECT_EQ(round()->roundScore, 7 + normal[n] * (insane ? 2 : 1)) << "n " << n << " insane " << insane;
        }
    }
}

TEST_F(BoardClock, ClearingASuperTileInInsaneModeGivesTenTimesTheBonus) {
    ASSERT_TRUE(startRound());
    lay({"pbgpbgp", "gpbgpbg", "bgpbgpb", "pbgpbgp", "gpbgpbg", "bgpbgpb", "gpbgpbg", "rRrgbpg"});
    layer()->insaneMode = true;
    dragCells({{0, 0}, {1, 0}, {2, 0}});
    // Three tiles score 180, doubled to 360. The super tile's bonus comes on top and is not part
    // of the doubling.
    EXPECT_EQ(round()->roundScore, 360 + 1500);
    EXPECT_EQ(layer()->scoreLabel->getString(), "1860");
}

class InsaneWindow : public BoardClock, public ::testing::WithParamInterface<int> {};

// The tenth move `span` clock seconds after the first.
TEST_P(InsaneWindow, TenMovesWithinTenClockSecondsStartTheInsaneMode) {
    int span = GetParam();
    ASSERT_TRUE(startRound());
    // Nine moves at seconds 5 to 13. With a span of 10 the last one falls on second 15 and still
    // counts; with 11 it falls on 16 and the combo drops to 0.
    for (int i = 0; i < 9; ++i) successfulMoveAt(5 + i);
    successfulMoveAt(5 + span);
    EXPECT_TRUE(logged("the difference between insaneclick is " + std::to_string(span)));
    // The tenth move only schedules extraCountDown. The mode itself is switched on by that timer's
    // first tick, 60 steps later.
    EXPECT_EQ(layer()->isScheduled(&InGameMainLayer::extraCountDown), span <= 10);
    EXPECT_EQ(layer()->comboCount, span <= 10 ? 10 : 0);
    step(60);
    EXPECT_EQ(layer()->insaneMode, span <= 10);
}

// Just inside the window, its last second and the first second outside it.
INSTANTIATE_TEST_SUITE_P(Board, InsaneWindow, ::testing::Values(9, 10, 11));

TEST_F(BoardClock, NotesFollowTheComboAndAFailedMoveResetsItSilently) {
    ASSERT_TRUE(startRound());
    for (int i = 1; i <= 9; ++i) successfulMoveAt(i);
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 MUSICAL NOTE " + std::to_string(k) + " NEW .mp3"), 1) << k;
    // Comparing the length of the whole audio log catches any sound, not just the notes.
    size_t calls = audio().calls().size();
    layer()->comboAfterMove(false);
    layer()->comboAfterDrop();
    EXPECT_EQ(audio().calls().size(), calls);
    EXPECT_EQ(layer()->comboCount, 0);
    // The failed move also puts the idle allowance back to its full three ticks.
    EXPECT_EQ(layer()->insaneIdleTicks, 3);
    EXPECT_EQ(layer()->timerPowerCounter, 0);
    EXPECT_FALSE(layer()->isScheduled(&InGameMainLayer::extraCountDown));
}

TEST_F(BoardClock, InsaneModeShowsItsOverlaysAndEndsAfterThreeIdleTicks) {
    ASSERT_TRUE(startRound());
    for (int i = 0; i < 10; ++i) successfulMoveAt(1 + i);
    // This tick switches the mode on and already counts as the first of the three idle ones, so
    // the mode ends two ticks later.
    step(60);
    ASSERT_TRUE(layer()->insaneMode);
    ASSERT_TRUE(layer()->insaneEffect1 && layer()->insaneEffect2);
    EXPECT_TRUE(layer()->insaneBlink1 && layer()->insaneBlink2);
    EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 INSANE BONUS FOR APPROVAL OPT 1.mp3"), 1);
    step(60);
    EXPECT_TRUE(layer()->insaneMode);
    step(60);
    EXPECT_FALSE(layer()->insaneMode);
    EXPECT_TRUE(logged("soping start level 1"));
    // The two overlays are hidden but still exist here, which is why they can be asked for their
    // visibility, while the blink members test false.
    EXPECT_FALSE(layer()->insaneEffect1->isVisible());
    EXPECT_FALSE(layer()->insaneEffect2->isVisible());
    EXPECT_FALSE(layer()->insaneBlink1);
    EXPECT_EQ(layer()->comboCount, 0);
    EXPECT_FALSE(layer()->isScheduled(&InGameMainLayer::extraCountDown));
}

TEST_F(BoardClock, AFailedMoveEndsInsaneModeAtTheNextTick) {
    ASSERT_TRUE(startRound());
    for (int i = 0; i < 10; ++i) successfulMoveAt(1 + i);
    step(60);
    ASSERT_TRUE(layer()->insaneMode);
    // The failed move leaves the mode on. The running extraCountDown ends it at its next tick, so
    // 59 steps change nothing and the sixtieth does.
    layer()->comboAfterMove(false);
    step(59);
    EXPECT_TRUE(layer()->insaneMode);
    step(1);
    EXPECT_FALSE(layer()->insaneMode);
}

TEST_F(BoardClock, StarsForTheRoundsMovesAtTheTableEdges) {
    // Moves and stars, with both ends of each band that spans several counts, such as 5 and 16 for
    // 25 stars. From 45 moves on the result stays at 125, which the 300 checks.
    const std::pair<int, int> edges[] = {{0, 0},    {4, 0},    {5, 25},   {16, 25},  {17, 30},  {20, 30},
                                         {21, 50},  {22, 50},  {23, 60},  {25, 60},  {26, 65},  {27, 70},
                                         {28, 75},  {29, 80},  {30, 85},  {31, 90},  {32, 95},  {33, 100},
                                         {34, 102}, {35, 104}, {36, 106}, {37, 108}, {38, 110}, {39, 115},
                                         {40, 120}, {41, 121}, {42, 122}, {43, 123}, {44, 124}, {45, 125},
                                         {300, 125}};
    for (auto [moves, stars] : edges) EXPECT_EQ(InGameMainLayer::starsForMoves(moves), stars) << moves;
}

TEST_F(BoardClock, LevelBonusPercentAtTheTableEdges) {
    // Level and percent. Level 40 reaches the top of 20 percent, and 99 shows that it goes no
    // higher.
    const std::pair<int, int> edges[] = {{1, 1},   {4, 1},   {5, 2},   {7, 2},   {8, 3},   {9, 3},
                                         {10, 4},  {11, 5},  {12, 6},  {13, 7},  {14, 8},  {15, 9},
                                         {16, 10}, {17, 10}, {18, 11}, {20, 11}, {21, 12}, {23, 12},
                                         {24, 13}, {26, 13}, {27, 14}, {29, 14}, {30, 15}, {31, 15},
                                         {32, 16}, {33, 16}, {34, 17}, {35, 17}, {36, 18}, {37, 18},
                                         {38, 19}, {39, 19}, {40, 20}, {99, 20}};
    for (auto [level, percent] : edges) EXPECT_EQ(InGameMainLayer::levelBonusPercent(level), percent) << level;
}

TEST_F(BoardClock, TimerBarsAtTicksOneFiftyOneFiftyNineAndSixty) {
    ASSERT_TRUE(startRound());
    lay(kGrouped);
    // The scheduled clock is off, so one call is one second and no frames need to be stepped.
    auto tick = [&] { layer()->countDown(1.0f); };
    tick();
    // The expected widths follow 13 - 0.208 * second: 12.792 at second 1, 2.392 at 51, 0.728 at 59
    // and 0.52 at 60.
    EXPECT_NEAR(layer()->timerBar->getScaleX(), 12.792f, 1e-4);
    EXPECT_TRUE(layer()->timerBar->isVisible());
    EXPECT_EQ(layer()->timerBarRed->getScaleX(), 0.0f);
    while (layer()->roundSecond < 51) tick();
    EXPECT_FALSE(layer()->timerBar->isVisible());
    EXPECT_NEAR(layer()->timerBarRed->getScaleX(), 2.392f, 1e-4);
    EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 TIME OVER INDICATION .mp3"), 1);
    while (layer()->roundSecond < 59) tick();
    EXPECT_NEAR(layer()->timerBarRed->getScaleX(), 0.728f, 1e-4);
    // One warning for each of the seconds 51 to 59.
    EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 TIME OVER INDICATION .mp3"), 9);
    tick();
    // The last tick still shortens the plain bar, but the red one keeps its width from second 59
    // and no tenth warning is played.
    EXPECT_NEAR(layer()->timerBar->getScaleX(), 0.52f, 1e-4);
    EXPECT_NEAR(layer()->timerBarRed->getScaleX(), 0.728f, 1e-4);
    EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 TIME OVER INDICATION .mp3"), 9);
}

TEST_F(BoardClock, TheHintWaitsFourSecondsAfterATouchEndAndDuringAGesture) {
    ASSERT_TRUE(startRound());
    lay(kGrouped);
    // (0,0) heads the group: itself, above (0,1), right (1,0).
    Box* group[] = {layer()->board[0][0], layer()->board[0][1], layer()->board[1][0]};
    auto blinking = [&] {
        int n = 0;
        // Blinking is recognised by a running action, so the tiles must be at rest before the
        // search.
        for (Box* t : group) n += t->numberOfRunningActions() > 0;
        return n;
    };
    layer()->roundSecond = 10;
    // A gap of exactly four seconds is still too short; the five seconds set further down are
    // enough.
    layer()->lastMoveSecond = 6;
    layer()->checkgridIsBlockd(10);
    EXPECT_EQ(blinking(), 0);
    layer()->lastMoveSecond = 5;
    // The wait is over now, so only the active touch holds the hint back.
    layer()->touchActive = true;
    layer()->checkgridIsBlockd(10);
    EXPECT_EQ(blinking(), 0);
    layer()->touchActive = false;
    layer()->checkgridIsBlockd(10);
    EXPECT_EQ(blinking(), 3);
    // The brown tile beside the group does not blink with it.
    EXPECT_EQ(layer()->board[2][0]->numberOfRunningActions(), 0u);
    // A grouped board is never reshuffled.
    Snapshot before(layer());
    // Longer than the 48 steps after which a blocked board is reshuffled, so a wrongly started
    // reshuffle would show.
    step(60);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 8; ++r) EXPECT_EQ(layer()->board[c][r], before.tiles[c][r].get());
}

TEST_F(BoardClock, ABlockedBoardIsReshuffledWithinItsColumnsPointEightSecondsAfterTheTick) {
    ASSERT_TRUE(startRound());
    lay(kBlocked);
    Snapshot before(layer());
    layer()->checkgridIsBlockd(1);
    // 0.8 seconds are 48 steps, so the tiles must still be in place after 47.
    step(47);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 8; ++r) ASSERT_EQ(layer()->board[c][r], before.tiles[c][r].get());
    step(1);
    int moved = 0;
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 8; ++r) {
            Box* t = layer()->board[c][r];
            // A shuffle may leave some tiles where they were, so only one changed cell is
            // required.
            moved += t != before.tiles[c][r].get();
            // Still a tile of this column, now standing in its new cell.
            bool ofColumn = false;
            for (int k = 0; k < 8; ++k) ofColumn |= t == before.tiles[c][k].get();
            EXPECT_TRUE(ofColumn);
            EXPECT_EQ(t->getPosition(), at(c, r));
        }
        // The hidden row takes no part in the reshuffle.
        EXPECT_EQ(layer()->board[c][8], before.tiles[c][8].get());
    }
    EXPECT_GT(moved, 0);
}

TEST_F(BoardClock, ABonusTileMadeAtSecondTIsReplacedAtTickTPlusThree) {
    ASSERT_TRUE(startRound());
    lay({"pbgpbgp", "gpbgpbg", "bgpbgpb", "pbgpbgp", "gpbTpbg", "bgpbgpb", "rbgpbgp", "rrbgpbg"});
    // lay sets only the tile itself. The round's own record of the timer tile has to be filled in
    // by hand, or the ticks would not know when it was made.
    layer()->roundSecond = 5;
    layer()->timerTileOnBoard = true;
    layer()->timerTileBornAt = 5;
    // Made at second 5, the tile survives the ticks 6 and 7 and is replaced at 8.
    for (int i = 0; i < 2; ++i) {
        layer()->countDown(1.0f);
        EXPECT_EQ(layer()->board[3][3]->powerType, kPowerTimer) << "tick " << layer()->roundSecond;
        EXPECT_TRUE(layer()->timerTileOnBoard);
    }
    layer()->countDown(1.0f);
    Box* t = layer()->board[3][3];
    EXPECT_EQ(t->powerType, kPowerNone);
    // The new colour is drawn at random, so only the range of the plain kinds can be checked.
    EXPECT_GE(t->kind, 1);
    EXPECT_LE(t->kind, 4);
    EXPECT_EQ(t->getZOrder(), 2);
    EXPECT_EQ(t->getPosition(), at(3, 3));
    EXPECT_FALSE(layer()->timerTileOnBoard);
    EXPECT_EQ(layer()->timerTileBornAt, 0);
}
