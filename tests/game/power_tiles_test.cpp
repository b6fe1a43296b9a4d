// Special tiles on laid-out boards: what each one clears when it fires, and
// when and where the board makes them.
#include <set>
#include <utility>

#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "tests/game/board_support.h"
#include "tests/game/fixture.h"

using boardtest::cellCentre;
using boardtest::codeAt;
using boardtest::layBoard;
using boardtest::rowCodes;
using boardtest::Snapshot;

namespace {

// Lays known boards, fires a special tile or drags a chain, and compares the result with the
// expected cells, score, counters, sounds and saved record. Boards are written as strings, top row
// first, and a Snapshot taken between laying and firing tells which tiles went. The first group of
// tests looks at what a special does; the second drags chains or calls the generators to see where
// new specials appear. Tests that loop over cases share one layer, so a case has to set back the
// state it checks. Random choices are steered through the generator's seed.
const char* const kLaneSound = "Sounds/MATCH 3 LANE CLEANER .mp3";
const char* const kPowerSound = "Sounds/MATCH 3 BEGNING FX OPT 2.mp3";

// Diagonal stripes: no tile has a neighbour of its own colour, so nothing
// but the cells a test sets up can match.
std::vector<std::string> stripes() {
    // Strings run from row 7 down to row 0, so row r sits at index 7 - r. The colour follows
    // (column + row) % 4: row 0 reads rgbprgb and row 1 gbprgbp, so equal tiles meet at corners
    // but not along a side.
    std::vector<std::string> rows;
    for (int r = 7; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < 7; ++c) line += "rgbp"[(c + r) % 4];
        rows.push_back(line);
    }
    return rows;
}

// Stripes with some cells replaced: {column, row, code}.
struct Put {
    int column, row;
    char code;
};
// Columns must be 0 to 6 and rows 0 to 7, since nothing checks the index. {3, 5, 'L'} writes to
// rows[2][3].
std::vector<std::string> stripesWith(std::initializer_list<Put> puts) {
    std::vector<std::string> rows = stripes();
    for (const Put& p : puts) rows[7 - p.row][p.column] = p.code;
    return rows;
}

std::vector<std::string> uniform(char code) {
    return std::vector<std::string>(8, std::string(7, code));
}

// The helpers read the layer directly as board[column][row], with 7 columns and 9 rows; row 8 is
// the hidden one above the play area.
class SpecialsTest : public BoardFixture {
protected:
    // A round past its hint and ready/go captions, its score and sounds
    // cleared. The clock is stopped unless asked for, so no tick or
    // reshuffle disturbs a laid-out board.
    InGameMainLayer* startRound(bool clock = false) {
        // The base takes the opposite flag, true to stop the clock, hence the negation.
        InGameMainLayer* layer = BoardFixture::startRound(!clock);
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(layer && game()->roundInProgress) << "the round did not start";
        // Whatever the start of the round scored or played would otherwise count towards the exact
        // totals the tests compare.
        round()->roundScore = 0;
        audio().clearCalls();
        return layer;
    }

    // Empty cells are skipped. Pass 8 rows to leave out the hidden row.
    static int countPower(InGameMainLayer* layer, int powerType, int rows = 9) {
        int n = 0;
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < rows; ++r)
                if (layer->board[c][r] && layer->board[c][r]->powerType == powerType) ++n;
        return n;
    }

    // Includes the hidden row. The tests call it right after firing, with no step in between, so
    // it shows that the gaps are filled within the firing call itself.
    static bool boardFull(InGameMainLayer* layer) {
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 9; ++r)
                if (!layer->board[c][r]) return false;
        return true;
    }

    int effectsPlayed(const std::string& name) {
        int n = 0;
        for (const engine::AudioCall& call : audio().calls())
            if (call.call == "playEffect" && call.name == name) ++n;
        return n;
    }

    // Drives the layer directly instead of through touch input, so no frame is stepped and the
    // caller sees the board just as the firing call leaves it. The order matters: clear, mark as a
    // single tap, then fire at the cell's centre.
    void fire(InGameMainLayer* layer, int column, int row) {
        layer->clearFiredSpecials();
        layer->singleTap = true;
        layer->fireTappedSpecials(cellCentre(layer, column, row));
    }

    // Sets the generator so that its next draw modulo 2 is `want`.
    static void nextDrawModTwo(long want) {
        // Tries seeds 1, 2, 3 and so on until one gives the wanted parity. lrand48 is never
        // negative, so `want` has to be 0 or 1; with another value the loop would not end.
        for (uint64_t s = 1;; ++s) {
            engine::setRand48State(s);
            if (engine::lrand48() % 2 == want) {
                // The trial draw moved the state on, so the seed is set again to make that same
                // draw the next one.
                engine::setRand48State(s);
                return;
            }
        }
    }
};

// ---- What they do ----

TEST_F(SpecialsTest, BombInACornerClearsTheFourCellsThatExist) {
    // A 3 x 3 block around (0,0) has four cells on the board, worth 600 apiece, or 6000 in insane
    // mode: 2400 or 24000 in total. The last case turns the sound off and expects the same score
    // without the effect.
    struct Case {
        bool insane, sound;
        int score;
    } cases[] = {{false, true, 4 * 600}, {true, true, 4 * 6000}, {false, false, 4 * 600}};
    InGameMainLayer* layer = startRound();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "insane " << k.insane << " sound " << k.sound);
        // One layer serves the three cases; without this the score and the recorded sounds would
        // add up across them.
        round()->roundScore = 0;
        audio().clearCalls();
        game()->soundOn = k.sound;
        layBoard(layer, stripesWith({{0, 0, 'X'}}));
        layer->insaneMode = k.insane;
        // Taken after laying and before firing, so a cell counts as removed even though a new tile
        // already fills it.
        Snapshot before(layer);

        fire(layer, 0, 0);

        std::set<std::pair<int, int>> block = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Goes over the cells outside the block too, hidden row included, so a bomb that took too
        // much would fail here.
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 9; ++r)
                EXPECT_EQ(before.removed(c, r), block.count({c, r}) == 1) << c << "," << r;
        EXPECT_EQ(layer->bombCleared, 4);
        EXPECT_EQ(layer->bombFired, 2);
        EXPECT_EQ(round()->roundScore, k.score);
        EXPECT_EQ(effectsPlayed(kLaneSound), k.sound ? 1 : 0);
        EXPECT_TRUE(boardFull(layer));
        EXPECT_EQ(countPower(layer, kPowerBomb), 0);
    }
}

TEST_F(SpecialsTest, BombLeavesTheSpecialTilesAroundIt) {
    InGameMainLayer* layer = startRound();
    // The bomb's block is columns 2 to 4 and rows 2 to 4. Three of its nine cells hold other
    // specials, so six are cleared, the bomb among them: 6 * 600 = 3600.
    layBoard(layer, stripesWith({{3, 3, 'X'}, {4, 3, 'L'}, {2, 4, 'R'}, {3, 2, 'T'}}));
    Snapshot before(layer);

    fire(layer, 3, 3);

    struct Kept {
        int column, row, powerType;
    } kept[] = {{4, 3, kPowerLane}, {2, 4, kPowerSuper}, {3, 2, kPowerTimer}};
    for (const Kept& k : kept) {
        // ASSERT, so that a tile already taken off the board is not examined for its type.
        ASSERT_FALSE(before.removed(k.column, k.row)) << k.column << "," << k.row;
        EXPECT_EQ(before.tiles[k.column][k.row]->powerType, k.powerType);
    }
    EXPECT_TRUE(before.removed(3, 3));
    EXPECT_EQ(layer->bombCleared, 6);
    EXPECT_EQ(round()->roundScore, 6 * 600);
}

TEST_F(SpecialsTest, LaneClearerSweepsItsRowThenItsColumnAndIsSaved) {
    InGameMainLayer* layer = startRound();
    layBoard(layer, stripesWith({{3, 5, 'L'}}));
    Snapshot before(layer);

    fire(layer, 3, 5);

    // Column 3 is swept up to row 7 but not into the hidden row 8. Row 5 gives 7 cells and the
    // column 8, with (3,5) in both: 7 + 8 - 1 = 14, and 14 * 240 = 3360.
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(before.removed(c, r), r == 5 || (c == 3 && r < 8)) << c << "," << r;
    EXPECT_EQ(layer->laneCleared, 14);
    EXPECT_EQ(layer->laneFired, 8);
    EXPECT_EQ(round()->roundScore, 14 * 240);
    EXPECT_EQ(effectsPlayed(kLaneSound), 1);
    EXPECT_TRUE(boardFull(layer));
    // Saved at once: leaving the round reloads the record.
    EXPECT_EQ(game()->global_CountLaneClear, 1);
    EXPECT_EQ(store().getInt("CountLaneClear"), 1);
}

TEST_F(SpecialsTest, StarInTheCornerClearsDiagonalRowAndColumn) {
    InGameMainLayer* layer = startRound();
    layBoard(layer, stripesWith({{0, 0, 'S'}}));
    // Set by hand to values that differ from the expected ones, so that the reset can be seen.
    layer->starTileOnBoard = true;
    layer->starPowerCounter = 2;
    Snapshot before(layer);

    fire(layer, 0, 0);

    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r) {
            // The diagonal runs from (1,1) to (6,6), six tiles besides the star. Row 0 and column
            // 0 give 7 + 8 - 1 = 14 with the star's own cell.
            bool expected = (c == r && r < 7) || r == 0 || (c == 0 && r < 8);
            EXPECT_EQ(before.removed(c, r), expected) << c << "," << r;
        }
    EXPECT_EQ(layer->starCleared, 6);
    EXPECT_EQ(layer->laneCleared, 14);
    // The six diagonal tiles bring 1800 each, 10800 in total. The 14 in the row and column are
    // counted in laneCleared but add no score.
    EXPECT_EQ(round()->roundScore, 6 * 1800);
    EXPECT_FALSE(layer->starTileOnBoard);
    EXPECT_EQ(layer->starPowerCounter, 0);
    EXPECT_EQ(effectsPlayed("Sounds/MATCH 3 STAR REMOVAL.mp3"), 1);
    EXPECT_EQ(store().getInt("CountStarUsed"), 1);
    EXPECT_EQ(countPower(layer, kPowerStar), 0);
}

TEST_F(SpecialsTest, StarInTheTopRowHasAShortFallingDiagonal) {
    InGameMainLayer* layer = startRound();
    // From (5,7) the rising line has five cells to the left, and the falling one has just (6,6)
    // before the board ends: 5 + 1 = 6, the starCleared expected below.
    layBoard(layer, stripesWith({{5, 7, 'S'}}));
    Snapshot before(layer);

    fire(layer, 5, 7);

    // Rising (0,2)..(4,6), falling (6,6); the star's own column goes too.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {6, 6}})
        EXPECT_TRUE(before.removed(c, r)) << c << "," << r;
    for (int r = 0; r < 8; ++r) EXPECT_TRUE(before.removed(5, r)) << r;
    // This cell and the next lie just below the ends of the two diagonals and must stay.
    EXPECT_FALSE(before.removed(6, 5));
    EXPECT_FALSE(before.removed(0, 1));
    EXPECT_EQ(layer->starCleared, 6);
    EXPECT_EQ(round()->roundScore, 6 * 1800);
    EXPECT_TRUE(boardFull(layer));
}

TEST_F(SpecialsTest, BlueRemoverTakesEveryGreyTileButTheSuperOnes) {
    InGameMainLayer* layer = startRound();
    // '2' is the remover and 'G' a grey super tile, which has to survive.
    std::vector<std::string> rows = stripesWith({{2, 2, '2'}, {3, 4, 'G'}});
    rows.insert(rows.begin(), "ggrggbg");  // the hidden row
    layBoard(layer, rows);
    // Counted from the laid board. The stripes hold 14 greys and the hidden row 5, so 19 and the
    // remover make 20 tiles, at 1200 each 24000.
    int greys = 0;
    bool grey[7][9] = {};
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r)
            if (codeAt(layer, c, r) == 'g') grey[c][r] = true, ++greys;
    Snapshot before(layer);

    fire(layer, 2, 2);

    // Unlike the bomb and the lane clearer, the remover reaches into the hidden row: greys in row
    // 8 are expected to go too.
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(before.removed(c, r), grey[c][r] || (c == 2 && r == 2))
                << c << "," << r;
    EXPECT_FALSE(before.removed(3, 4));
    EXPECT_EQ(layer->sameCleared, greys + 1);
    EXPECT_EQ(round()->roundScore, (greys + 1) * 1200);
    EXPECT_EQ(effectsPlayed("MATCH 3 SAME TILE REMOVER.mp3"), 1);
    EXPECT_EQ(layer->sameTileFired, 5);
    EXPECT_TRUE(boardFull(layer));
}

// With the tile at (1,2) the first block is columns 1 to 4, rows 2 and 3. The second starts one
// column to the right, above it: columns 2 to 5, rows 4 and 5 on draw 0, or columns 2 and 3, rows
// 4 to 7 on draw 1. For a tile in row 4 the second block lies below, in rows 2 and 3.
TEST_F(SpecialsTest, SplashClearsTwoBlocksAndPaintsThemInItsColour) {
    struct Case {
        int column, row;
        long draw;
        std::vector<std::string> expected;  // rows 7..0
    } cases[] = {
        {1, 2, 0, {"ggggggg", "ggggggg", "ggrrrrg", "ggrrrrg", "grrrrgg", "grrrrgg", "ggggggg", "ggggggg"}},
        {1, 2, 1, {"ggrrggg", "ggrrggg", "ggrrggg", "ggrrggg", "grrrrgg", "grrrrgg", "ggggggg", "ggggggg"}},
        // Rows 3 and 4 always take the wide second block.
        {1, 3, 1, {"ggggggg", "ggrrrrg", "ggrrrrg", "grrrrgg", "grrrrgg", "ggggggg", "ggggggg", "ggggggg"}},
        {1, 4, 0, {"ggggggg", "ggggggg", "grrrrgg", "grrrrgg", "ggrrrrg", "ggrrrrg", "ggggggg", "ggggggg"}},
    };
    int fired = 0;
    InGameMainLayer* layer = startRound();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.column << "," << k.row << " draw " << k.draw);
        // On an all-grey board a painted cell stands out, so comparing whole rows also catches
        // paint outside the blocks.
        std::vector<std::string> rows = uniform('g');
        rows[7 - k.row][k.column] = '5';
        layBoard(layer, rows);
        layer->splashTileOnBoard = true;
        // Has to come last before firing: a draw taken in between would use up the one chosen
        // here.
        nextDrawModTwo(k.draw);

        fire(layer, k.column, k.row);
        ++fired;

        for (int r = 0; r < 8; ++r) EXPECT_EQ(rowCodes(layer, r), k.expected[7 - r]) << "row " << r;
        EXPECT_EQ(layer->splashDepth, 0);
        EXPECT_EQ(layer->splashFired, 6);
        EXPECT_FALSE(layer->splashTileOnBoard);
        // Painting is not clearing: 16 cells end up in the new colour and the score stays 0.
        EXPECT_EQ(round()->roundScore, 0);
        // The saved count runs on through the cases, so 1, 2, 3, 4 are expected in turn.
        EXPECT_EQ(store().getInt("CountSplashUsed"), fired);
    }
    EXPECT_EQ(effectsPlayed("MATCH 3 SPLASH BOMB 1.mp3"), 4);
}

TEST_F(SpecialsTest, TimerTileGivesTwoMoreTicks) {
    InGameMainLayer* layer = startRound();
    layBoard(layer, stripesWith({{4, 6, 'T'}}));
    layer->roundSecond = 40;
    layer->timerTileOnBoard = true;
    layer->timerPowerCounter = 2;

    fire(layer, 4, 6);

    // The gain is made by moving roundSecond back, 40 - 2 = 38, so a higher value means less time
    // left.
    EXPECT_EQ(layer->roundSecond, 38);
    EXPECT_EQ(layer->timerFired, 7);
    EXPECT_FALSE(layer->timerTileOnBoard);
    EXPECT_EQ(layer->timerPowerCounter, 0);
    EXPECT_EQ(countPower(layer, kPowerTimer), 0);
    EXPECT_TRUE(boardFull(layer));
    EXPECT_EQ(round()->roundScore, 0);
    // startRound() emptied the record, so this shows that the timer tile fires without a sound.
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(store().getInt("CountTimerUsed"), 1);
}

TEST_F(SpecialsTest, DraggingFromASpecialDoesNotFireItButATapDoes) {
    InGameMainLayer* layer = startRound();
    layBoard(layer, stripesWith({{3, 3, 'X'}}));
    engine::Vec2 bomb = cellCentre(layer, 3, 3), next = cellCentre(layer, 4, 3);

    // The touch starts on the bomb but moves on to the next cell, so it must not count as a tap.
    drag({bomb, next});
    EXPECT_EQ(codeAt(layer, 3, 3), 'X');
    EXPECT_EQ(round()->roundScore, 0);

    // Goes through the touch input, unlike fire(). Away from the edge the bomb has its full block:
    // 9 * 600 = 5400.
    tap(bomb.x, bomb.y);
    EXPECT_EQ(countPower(layer, kPowerBomb), 0);
    EXPECT_EQ(round()->roundScore, 9 * 600);
}

// ---- When and where they are made ----

TEST_F(SpecialsTest, FiveInAChainMakesOneSuperTileFourNone) {
    // Four tiles bring 60 each, 240 in total; five bring 100 each, 500, and the super tile.
    struct Case {
        int length, supers, score;
    } cases[] = {{5, 1, 500}, {4, 0, 240}};
    InGameMainLayer* layer = startRound();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        round()->roundScore = 0;
        std::vector<std::string> rows = stripes();
        for (int c = 0; c < k.length; ++c) rows[7][c] = 'r';
        // For the chain of four the stripes would put a fifth red at (4,0), since 4 % 4 = 0, so
        // the cell after the chain is made grey.
        rows[7][k.length] = 'g';
        layBoard(layer, rows);
        std::vector<engine::Vec2> path;
        for (int c = 0; c < k.length; ++c) path.push_back(cellCentre(layer, c, 0));

        drag(path);

        EXPECT_EQ(countPower(layer, kPowerSuper), k.supers);
        EXPECT_EQ(round()->roundScore, k.score);
    }
}

TEST_F(SpecialsTest, TwoSuperTilesInAChainMakeABomb) {
    struct Case {
        const char* row0;
        int length, bombs, score;
    } cases[] = {
        {"RrRrgbp", 4, 1, 240 + 150},   // the super bonus once, not per tile
        {"Rrrgbpg", 3, 0, 180 + 150},
    };
    InGameMainLayer* layer = startRound();
    // Capitals are super tiles. RrRr scores 4 * 60 + 150 = 390 and leaves a bomb; Rrr holds one
    // super tile, scores 3 * 60 + 150 = 330 and leaves none.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row0);
        round()->roundScore = 0;
        std::vector<std::string> rows = stripes();
        rows[7] = k.row0;
        layBoard(layer, rows);
        std::vector<engine::Vec2> path;
        for (int c = 0; c < k.length; ++c) path.push_back(cellCentre(layer, c, 0));

        drag(path);

        EXPECT_EQ(countPower(layer, kPowerBomb), k.bombs);
        EXPECT_EQ(countPower(layer, kPowerSuper), 0);
        EXPECT_EQ(round()->roundScore, k.score);
    }
}

TEST_F(SpecialsTest, BonusCountersMakeTilesOnlyWhenArmedAndAbsent) {
    InGameMainLayer* layer = startRound();
    layBoard(layer, stripes());

    // Not armed: the counter passes its mark and nothing is made.
    game()->useTimerPower = false;
    layer->timerPowerCounter = 3;
    layer->generateSpecialTiles();
    EXPECT_EQ(layer->timerPowerCounter, 3);
    // Armed now, but one past the mark: 3 makes a timer tile and 4 does not.
    layer->timerPowerCounter = 4;
    game()->useTimerPower = true;
    layer->generateSpecialTiles();
    EXPECT_EQ(countPower(layer, kPowerTimer), 0);
    EXPECT_EQ(effectsPlayed(kPowerSound), 0);

    layer->timerPowerCounter = 3;
    // A value to recognise in timerTileBornAt below.
    layer->roundSecond = 12;
    layer->generateSpecialTiles();
    EXPECT_EQ(countPower(layer, kPowerTimer), 1);
    EXPECT_EQ(layer->timerPowerCounter, 0);
    EXPECT_TRUE(layer->timerTileOnBoard);
    EXPECT_EQ(layer->timerTileBornAt, 12);
    EXPECT_EQ(effectsPlayed(kPowerSound), 1);

    // A star still on the board: the counter resets, no second star.
    game()->useStarPower = true;
    layer->GenerateStarPower();
    EXPECT_EQ(countPower(layer, kPowerStar), 1);
    // At 4 the counter goes back to 0 although no star is made, so the count towards the next one
    // starts over.
    layer->starPowerCounter = 4;
    layer->generateSpecialTiles();
    EXPECT_EQ(layer->starPowerCounter, 0);
    EXPECT_EQ(countPower(layer, kPowerStar), 1);
}

TEST_F(SpecialsTest, StarAndSplashStayInTheirCornerOthersUseTheWholePlayArea) {
    InGameMainLayer* layer = startRound();
    int maxColumn[3] = {}, maxRow[3] = {};
    // The limits are found by sampling: a maximum reaches its edge when some seed picks that cell,
    // so the test needs many boards. Fixed seeds keep the outcome the same on every run.
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        engine::setRand48State(seed * 7919);
        layBoard(layer, stripes());
        // The flags still describe the tiles of the previous board, which layBoard has just
        // replaced.
        layer->starTileOnBoard = layer->splashTileOnBoard = false;
        layer->GenerateStarPower();
        layer->GenerateSpalshPower();
        layer->GenerateRandomLaneTile();
        int found[3] = {};
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 9; ++r) {
                char code = codeAt(layer, c, r);
                // Slot 0 is the star, 1 the splash under any of its codes '5' to '8', 2 the lane
                // clearer.
                int i = code == 'S' ? 0 : (code >= '5' && code <= '8') ? 1 : code == 'L' ? 2 : -1;
                if (i < 0) continue;
                ++found[i];
                maxColumn[i] = std::max(maxColumn[i], c);
                maxRow[i] = std::max(maxRow[i], r);
            }
        // Finding one of each also shows that a later generator does not overwrite an earlier
        // one's tile.
        ASSERT_EQ(found[0], 1);
        ASSERT_EQ(found[1], 1);
        ASSERT_EQ(found[2], 1);
    }
    // Equality checks two things at once: column 5 and row 4 are reached, and nothing goes beyond
    // them. The lane clearer gets as far as column 6 and row 7, but not into the hidden row 8.
    EXPECT_EQ(maxColumn[0], 5);
    EXPECT_EQ(maxRow[0], 4);
    EXPECT_EQ(maxColumn[1], 5);
    EXPECT_EQ(maxRow[1], 4);
    EXPECT_EQ(maxColumn[2], 6);
    EXPECT_EQ(maxRow[2], 7);
}

TEST_F(SpecialsTest, GeneratorGivesUpWhenEveryCandidateIsSpecial) {
    InGameMainLayer* layer = startRound();
    // With bombs in the whole play area there is nothing to convert, and the generators have to
    // return instead of searching on.
    layBoard(layer, uniform('X'));
    std::vector<std::string> before;
    for (int r = 0; r < 9; ++r) before.push_back(rowCodes(layer, r));

    layer->GenerateFiveGemPowerUp();
    layer->GenerateBomber();
    layer->GenerateRandomLaneTile();
    layer->GenerateTimerPower();
    layer->GenerateSameTileRemove();
    for (int r = 0; r < 9; ++r) EXPECT_EQ(rowCodes(layer, r), before[r]) << r;
    EXPECT_FALSE(layer->timerTileOnBoard);
    EXPECT_FALSE(layer->sameTileTileOnBoard);

    // The star's corner full of specials, ordinary tiles elsewhere.
    std::vector<std::string> rows = stripes();
    // Fills columns 0 to 5 of rows 0 to 4, the 30 cells a star may take. The ordinary tiles
    // outside must not serve as a fallback.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) rows[7 - r][c] = 'L';
    layBoard(layer, rows);
    layer->GenerateStarPower();
    EXPECT_EQ(countPower(layer, kPowerStar), 0);
    EXPECT_FALSE(layer->starTileOnBoard);

    // One ordinary tile left: the pick keeps trying until it finds it.
    rows = uniform('X');
    rows[7 - 6][2] = 'r';
    layBoard(layer, rows);
    layer->GenerateFiveGemPowerUp();
    EXPECT_EQ(countPower(layer, kPowerSuper), 1);
    EXPECT_EQ(layer->board[2][6]->powerType, kPowerSuper);
}

TEST_F(SpecialsTest, LaneMeterStepsByChainLength) {
    InGameMainLayer* layer = startRound();
    // A chain of 1 takes 0.05 off, 3 adds 0.05, 6 adds 0.25 and 9 adds 0.5. Chains of 10 and 14
    // both add 0.65, and a chain of 2 leaves an empty meter empty.
    struct Case {
        float meter;
        int chain;
        float after;
    } cases[] = {{0.5f, 1, 0.45f}, {0.0f, 2, 0.0f}, {0.0f, 3, 0.05f}, {0.2f, 6, 0.45f},
                 {0.0f, 9, 0.5f}, {0.0f, 10, 0.65f}, {0.1f, 14, 0.75f}};
    for (const Case& k : cases) {
        layer->laneMeter = k.meter;
        layer->chainLength = k.chain;
        layer->updateLaneMeter();
        EXPECT_FLOAT_EQ(layer->laneMeter, k.after) << k.meter << " + chain " << k.chain;
    }
    layer->chainLength = 0;
}

TEST_F(SpecialsTest, ChainOfNineOnAHalfMeterMakesALaneClearerAtTheNextTick) {
    InGameMainLayer* layer = startRound(true);
    std::vector<std::string> rows = stripes();
    // The chain runs along row 0 and then up column 6 to row 2: 7 + 2 = 9 tiles, which add 0.5 to
    // the meter.
    rows[7] = "rrrrrrr";
    rows[6][6] = 'r';
    rows[5][6] = 'r';
    rows[4][0] = 'g';  // a group, so the tick finds a move and does not reshuffle
    rows[4][1] = 'g';
    rows[3][0] = 'g';
    layBoard(layer, rows);
    layer->laneMeter = 0.5f;
    std::vector<engine::Vec2> path;
    for (int c = 0; c < 7; ++c) path.push_back(cellCentre(layer, c, 0));
    path.push_back(cellCentre(layer, 6, 1));
    path.push_back(cellCentre(layer, 6, 2));
    int second = layer->roundSecond;

    drag(path);
    // A tick would already have spent the full meter, so the two checks below hold just while the
    // second is unchanged.
    ASSERT_EQ(layer->roundSecond, second) << "a tick came during the drag";
    EXPECT_FLOAT_EQ(layer->laneMeter, 1.0f);
    EXPECT_EQ(countPower(layer, kPowerLane), 0);

    // Sixty steps make a second, and one more leaves some room. The loop stops at the first tick,
    // before a later one could change the board.
    for (int i = 0; i < 61 && layer->roundSecond == second; ++i) step();
    EXPECT_EQ(countPower(layer, kPowerLane, 8), 1);
    EXPECT_EQ(layer->laneMeter, 0.0f);
    EXPECT_EQ(effectsPlayed(kPowerSound), 1);
}

}  // namespace
