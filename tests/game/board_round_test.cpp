// A round from its setup to the hand-over to the results screen.
#include <map>
#include <set>
#include <string>

#include "game/screens/GameOverLayer.h"
#include "game/shell/Describe.h"
#include "tests/game/board_support.h"

using boardtest::Snapshot;

namespace {

// The three red tiles at (0,0), (1,0) and (0,1) give the move search a group to find at each tick,
// and the time-up test drags over them.
const std::vector<std::string> kGrouped = {"pbgpbgp", "gpbgpbg", "bgpbgpb", "pbgpbgp",
                                           "gpbgpbg", "bgpbgpb", "rbgpbgp", "rrbgpbg"};

class BoardRound : public BoardFixture {
protected:
    // Steps a running clock, so the round must be started unfrozen. The limit of 80 seconds of
    // frames makes a stopped clock fail the assertion instead of looping forever.
    void runToTick(int second) {
        for (int i = 0; i < 80 * 60 && layer()->roundSecond < second; ++i) step();
        ASSERT_EQ(layer()->roundSecond, second);
    }
    // A new round started with the wall clock at `second`: its board as
    // kinds, 63 cells column by column, once it is filled.
    std::string dealAt(double second) {
        // The deal depends on the wall clock at setup, so the time is set before the layer is
        // created.
        engine::WallClock::set(second);
        game()->addGameLayer(nullptr);
        InGameMainLayer* l = InGameMainLayer::sharedScene();
        // Waits for the first cell only. A cell still empty then shows up as a dot in the result,
        // which the caller checks for.
        for (int i = 0; i < 600 && !l->board[0][0]; ++i) step();
        std::string kinds;
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 9; ++r) kinds += l->board[c][r] ? char('0' + l->board[c][r]->kind) : '.';
        return kinds;
    }
};

// The layout up to a renaming of the colours: each colour named by the
// order of its first cell.
std::string layoutOf(const std::string& kinds) {
    // Boards that differ only by swapped colours get the same string: 3314 and 2241 both become
    // aabc.
    std::map<char, char> names;
    std::string out;
    for (char k : kinds) {
        // The size is read before the insertion, so the first colour becomes a. For a colour
        // already known, emplace changes nothing and returns its existing letter.
        auto it = names.emplace(k, char('a' + names.size())).first;
        out += it->second;
    }
    return out;
}

// Collects the dumped numbers by field name, with flags as 0 or 1. Text fields are dropped.
struct Fields : engine::FieldSink {
    std::map<std::string, double> values;
    void fieldInt(const char* n, long long v) override { values[n] = double(v); }
    void fieldFloat(const char* n, double v) override { values[n] = v; }
    void fieldBool(const char* n, bool v) override { values[n] = v; }
    void fieldString(const char*, const std::string&) override {}
};

}  // namespace

TEST_F(BoardRound, SetupSpendsALifeFirstThenFillsDropsAndStartsPlay) {
    launchToMenu();
    engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist");
    // Read before addGameLayer, which takes the life at once.
    int lives = game()->global_Life, rounds = game()->global_GameRounds;
    game()->addGameLayer(nullptr);
    InGameMainLayer* l = InGameMainLayer::sharedScene();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(game()->global_Life, lives - 1);
    EXPECT_EQ(l->board[0][0], nullptr) << "no board before the hint has gone";
    EXPECT_TRUE(logged("i m inside GAME"));

    for (int i = 0; i < 600 && !game()->roundInProgress; ++i) step();
    ASSERT_TRUE(game()->roundInProgress);
    EXPECT_EQ(l->tilesLanded, 56);
    EXPECT_EQ(l->gridOriginX, 57);
    EXPECT_EQ(l->gridOriginY, 105);
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 9; ++r) {
            Box* t = l->board[c][r];
            ASSERT_NE(t, nullptr);
            // Row 8 is filled like the others but stays invisible as the supply for gaps.
            EXPECT_EQ(t->isVisible(), r < 8);
            EXPECT_EQ(t->getPosition(), boardtest::cellCentre(l, c, r));
            EXPECT_GE(t->kind, 1);
            EXPECT_LE(t->kind, 4);
        }
    }
    ASSERT_NE(l->scoreLabel, nullptr);
    EXPECT_EQ(l->scoreLabel->getString(), "0");
    EXPECT_TRUE(l->isScheduled(&InGameMainLayer::countDown));
    EXPECT_TRUE(l->isTouchEnabled());
    EXPECT_TRUE(l->isBackKeyEnabled());
    EXPECT_EQ(game()->global_GameRounds, rounds + 1);
}

TEST_F(BoardRound, EverySecondDealsItsOwnBoardAndTheSameSecondTheSameOne) {
    // The test starts 65 rounds, and each would otherwise cost a life. The store is written before
    // the launch so that the game starts with it.
    writeStore({{"GameRounds", 6}}, {{"InfiniteLife", true}});
    launchToMenu();
    engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist");
    const double base = kClockStart + 86400;
    std::string first = dealAt(base);
    // A gap would mean the board was read too early and would make the comparisons below
    // worthless.
    ASSERT_EQ(first.find('.'), std::string::npos);
    std::set<std::string> layouts = {layoutOf(first)};
    for (int s = 1; s < 64; ++s) layouts.insert(layoutOf(dealAt(base + s)));
    // Up to four of the 64 layouts may repeat an earlier one.
    EXPECT_GE(layouts.size(), 60u) << "64 consecutive seconds";
    // Compared as raw kinds, so the colours must match as well, and after 63 other rounds, so
    // nothing may carry over from them.
    EXPECT_EQ(dealAt(base), first) << "the same second deals the same board";
}

TEST_F(BoardRound, ATallWindowRaisesTheBoardByTwentySevenPoints) {
    // Set before the round starts, because the board's origin is worked out during setup: 105 + 27
    // = 132.
    engine::Director::get().setDesignSize({480, 854});
    ASSERT_TRUE(startRound());
    EXPECT_FLOAT_EQ(layer()->yOffset, 27);
    EXPECT_EQ(layer()->gridOriginY, 132);
    EXPECT_EQ(layer()->board[0][0]->getPositionY(), 132);
}

TEST_F(BoardRound, TimeUpClosesTheBoardForGoodAndHandsOverAfterTheFlyAway) {
    // The clock stays scheduled here, so the round reaches second 60 through real ticks.
    ASSERT_TRUE(startRound(false));
    // Level 40 earns 20 percent, which turns the score of 1000 into 1200 at time-up.
    game()->global_CurrentLevel = 40;
    runToTick(55);
    lay(kGrouped);
    round()->roundMatchCount = 17;
    round()->roundScore = 1000;
    // An insane mode running into the time-up.
    layer()->comboCount = 9;
    // With nine moves counted from the current second, the next success is the tenth within the
    // window and schedules extraCountDown.
    layer()->comboFirstSecond = layer()->roundSecond;
    layer()->comboAfterMove(true);
    layer()->comboAfterDrop();
    ASSERT_TRUE(layer()->isScheduled(&InGameMainLayer::extraCountDown));
    // Set again so that the moves just simulated cannot affect the count that time-up converts.
    round()->roundMatchCount = 17;

    runToTick(60);
    EXPECT_TRUE(layer()->roundOver);
    EXPECT_FALSE(round()->inputEnabled);
    // Time-up replaces the number of moves by the stars they earn: 17 moves give 30.
    EXPECT_EQ(round()->roundMatchCount, 30);
    EXPECT_EQ(round()->roundScore, 1200);
    EXPECT_FALSE(layer()->isScheduled(&InGameMainLayer::countDown));
    EXPECT_FALSE(layer()->isScheduled(&InGameMainLayer::extraCountDown));
    engine::Node* caption = layer()->getChildByTag(50);
    ASSERT_NE(caption, nullptr);
    step();
    EXPECT_FALSE(layer()->insaneEffect1);
    EXPECT_FALSE(layer()->insaneEffect2);

    // The pause screen's resume turns input back on: the board stays closed.
    round()->inputEnabled = true;
    Snapshot before(layer());
    // These are the three red tiles, a valid chain on an open board. With input back on, roundOver
    // is what keeps the board closed.
    dragCells({{0, 1}, {0, 0}, {1, 0}});
    EXPECT_EQ(before.removedCount(), 0);
    EXPECT_EQ(layer()->chainLength, 0);
    EXPECT_EQ(round()->roundScore, 1200);

    // The hand-over has to come after this wait but within the next 1.1 seconds.
    wait(2.5);
    EXPECT_EQ(find<GameOverLayer>(), nullptr);
    wait(1.1);
    // The fly-away has counted all 56 visible tiles again.
    EXPECT_EQ(layer()->tilesLanded, 56);
    GameOverLayer* results = find<GameOverLayer>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->getParent(), game());
    EXPECT_EQ(results->getZOrder(), 10);
    EXPECT_NE(InGameMainLayer::sharedScene(), nullptr) << "the round stays under the results";
}

TEST_F(BoardRound, TheLevelBonusIsTruncatedAndAScoreOfZeroStaysZero) {
    ASSERT_TRUE(startRound());
    game()->global_CurrentLevel = 13;
    for (auto [score, total] : {std::pair{12345, 13209}, std::pair{0, 0}}) {
        // 12345 + 12345 * 0.07 = 13209.15
        round()->roundScore = score;
        // Called directly, without a clock, so the score and the level are the only inputs. Level
        // 13 earns 7 percent.
        layer()->timeUp();
        EXPECT_EQ(round()->roundScore, total);
    }
}

TEST_F(BoardRound, TheDumpNamesTheLayersFieldsAndTheBoard) {
    ASSERT_TRUE(startRound());
    lay(kGrouped);
    layer()->roundSecond = 12;
    layer()->laneMeter = 0.25f;
    Fields f;
    ASSERT_TRUE(gamedump::layer(f));
    EXPECT_EQ(f.values["roundSecond"], 12);
    EXPECT_FLOAT_EQ(f.values["laneMeter"], 0.25f);
    for (const char* name : {"comboCount", "insaneMode", "chainLength", "gridOriginY", "tilesLanded",
                             "sameTileTileOnBoard", "laneMeterStep", "roundOver"})
        EXPECT_EQ(f.values.count(name), 1u) << name;
    gamedump::Cell cells[7][9];
    ASSERT_TRUE(gamedump::board(cells));
    EXPECT_TRUE(cells[0][0].present);
    // Kind 1 is red, the tile laid at the bottom left.
    EXPECT_EQ(cells[0][0].kind, 1);
    EXPECT_FALSE(cells[0][8].visible);
    EXPECT_EQ(cells[1][0].x, layer()->board[1][0]->getPositionX());

    game()->addMenuLayer(nullptr);
    // The round layer is gone after this step, and both dump functions must then report false.
    step();
    EXPECT_EQ(InGameMainLayer::sharedScene(), nullptr);
    EXPECT_FALSE(gamedump::layer(f));
    EXPECT_FALSE(gamedump::board(cells));
}
