// Tiles falling into gaps and columns refilled from the hidden row.
#include "game/screens/GameOverLayer.h"
#include "tests/game/board_support.h"

using boardtest::Snapshot;

namespace {

// Nine strings, so the hidden row is laid out too and the tiles that drop out of it are known.
const std::vector<std::string> kBoard = {"rgbprgb", "pbgpbgp", "gpbgpbg", "bgpbgpb", "pbgpbgp",
                                         "gpbgpbg", "bgpbgpb", "pbgpbgp", "gpbgpbg"};

// Calls removeTile and DroppingTiles directly, so gravity is tested without a chain, its score or
// the clock. DroppingTiles updates the board array at once, while the sprites reach their cells
// only after some frames.
class BoardGravity : public BoardFixture {
protected:
    // Lets the 0.1 s moves end.
    void settle() { step(8); }
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next cell.
    void expectAtCell(int c, int r) {
        Box* t = layer()->board[c][r];
        ASSERT_NE(t, nullptr);
        engine::Vec2 want = at(c, r);
        EXPECT_FLOAT_EQ(t->getPositionX(), want.x) << c << "," << r;
        EXPECT_FLOAT_EQ(t->getPositionY(), want.y) << c << "," << r;
    }
};

}  // namespace

TEST_F(BoardGravity, ThreeClearedAtTheBottomOfAColumnShiftTheRestThreeRows) {
    ASSERT_TRUE(startRound());
    lay(kBoard);
    Snapshot before(layer());
    for (int r = 0; r < 3; ++r) layer()->removeTile(2, r);
    layer()->DroppingTiles();
    // The tile of row 3 is now in row 0 and the one from the hidden row 8 in row 5, which leaves
    // rows 6 to 8 to refill.
    for (int r = 3; r < 9; ++r) EXPECT_EQ(layer()->board[2][r - 3], before.tiles[2][r].get()) << r;
    // Three new tiles, the last of them still in the hidden row.
    for (int r = 6; r < 9; ++r) {
        ASSERT_NE(layer()->board[2][r], nullptr);
        // Compared with the whole former column, so an old tile listed twice would be noticed.
        for (int k = 0; k < 9; ++k) EXPECT_NE(layer()->board[2][r], before.tiles[2][k].get());
    }
    settle();
    for (int r = 0; r < 8; ++r) expectAtCell(2, r);
    // The other columns did not move.
    for (int c : {0, 1, 3, 4, 5, 6})
        for (int r = 0; r < 9; ++r) EXPECT_EQ(layer()->board[c][r], before.tiles[c][r].get());
}

TEST_F(BoardGravity, GapsInSeveralColumnsEachShiftOnceAndGetOneNewTile) {
    ASSERT_TRUE(startRound());
    lay(kBoard);
    Snapshot before(layer());
    for (int c = 1; c <= 3; ++c) layer()->removeTile(c, 0);
    layer()->DroppingTiles();
    for (int c = 1; c <= 3; ++c) {
        // With one gap the hidden tile drops into row 7, and only row 8 needs a new tile.
        for (int r = 1; r < 9; ++r) EXPECT_EQ(layer()->board[c][r - 1], before.tiles[c][r].get());
        ASSERT_NE(layer()->board[c][8], nullptr);
        EXPECT_EQ(layer()->board[c][8]->powerType, kPowerNone);
    }
    settle();
    for (int c = 1; c <= 3; ++c)
        for (int r = 0; r < 8; ++r) expectAtCell(c, r);
}

TEST_F(BoardGravity, ANewTileStartsOneCellAboveTheHiddenRowAndSlidesIn) {
    ASSERT_TRUE(startRound());
    lay(kBoard);
    // The topmost visible cell is emptied, so the hidden tile moves down one row and the new tile
    // takes its place.
    layer()->removeTile(4, 7);
    layer()->DroppingTiles();
    Box* fresh = layer()->board[4][8];
    ASSERT_NE(fresh, nullptr);
    engine::Vec2 hidden = at(4, 8);
    EXPECT_FLOAT_EQ(fresh->getPositionX(), hidden.x);
    // Read before any step, so this is the starting point of the slide. For an origin of 105 and
    // tiles 62 high it is 105 + 558 - 1 = 662.
    EXPECT_FLOAT_EQ(fresh->getPositionY(), layer()->gridOriginY + 9 * fresh->getContentSize().height - 1);
}

TEST_F(BoardGravity, AFullBoardStaysAsItIsAndDrawsNoRandomNumber) {
    ASSERT_TRUE(startRound());
    lay(kBoard);
    Snapshot before(layer());
    // Taken after the layout and right before the call, so that only a draw by DroppingTiles could
    // change it. An extra draw would alter the random choices that follow.
    uint64_t state = engine::rand48State();
    layer()->DroppingTiles();
    EXPECT_EQ(engine::rand48State(), state);
    EXPECT_EQ(before.removedCount(), 0);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r) EXPECT_EQ(layer()->board[c][r], before.tiles[c][r].get());
}

TEST_F(BoardGravity, AnEmptyHiddenCellAloneIsRefilledWithoutMovingATile) {
    ASSERT_TRUE(startRound());
    lay(kBoard);
    Snapshot before(layer());
    layer()->removeTile(6, 8);
    layer()->DroppingTiles();
    ASSERT_NE(layer()->board[6][8], nullptr);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(layer()->board[6][r], before.tiles[6][r].get());
        // No action at all may run, not even a move that ends where it began.
        EXPECT_EQ(layer()->board[6][r]->numberOfRunningActions(), 0u);
    }
}

TEST_F(BoardGravity, TheFlyAwayCounterHandsOverAtExactlyItsFiftySixthCall) {
    ASSERT_TRUE(startRound());
    // The counter already stands at 56 after the opening drop, so it is cleared first. The 56
    // calls stand for 7 columns of 8 visible tiles.
    layer()->tilesLanded = 0;
    for (int i = 0; i < 55; ++i) layer()->tileUnloadCounter();
    EXPECT_EQ(find<GameOverLayer>(), nullptr);
    layer()->tileUnloadCounter();
    GameOverLayer* results = find<GameOverLayer>();
    ASSERT_NE(results, nullptr);
    // The results hang on the root, not on the round layer.
    EXPECT_EQ(results->getParent(), game());
    EXPECT_EQ(results->getZOrder(), 10);
}
