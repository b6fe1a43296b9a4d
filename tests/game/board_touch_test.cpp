// Growing, breaking and clearing chains with one finger.
#include <optional>

#include "game/screens/PauseLayer.h"
#include "tests/game/board_support.h"

using boardtest::Snapshot;
using engine::Vec2;

namespace {

// Filler rows without red, so that only the laid reds can chain.
const char* kFill[] = {"pbgpbgp", "gpbgpbg", "bgpbgpb"};

std::vector<std::string> boardWith(const std::string& row1, const std::string& row0) {
    std::vector<std::string> rows;
    for (int r = 7; r >= 2; --r) rows.push_back(kFill[r % 3]);
    rows.push_back(row1);
    rows.push_back(row0);
    return rows;
}

// A point of a path: a cell, or a raw point, optionally nudged inside its cell.
struct Pt {
    int c = -1, r = -1;
    Vec2 raw, nudge;
    static Pt cell(int c, int r, Vec2 nudge = {}) { return {c, r, {}, nudge}; }
    static Pt point(float x, float y) { return {-1, -1, {x, y}, {}}; }
};

struct ChainCase {
    const char* name;
    std::string row1, row0;
    std::vector<Pt> path;
    bool inputOff;
    std::vector<std::pair<int, int>> cleared;
    int score;
};

const ChainCase kChainCases[] = {
    {"tap on a plain tile", "gpbgpbg", "rrgrrrb", {Pt::cell(0, 0)}, false, {}, 0},
    {"two tiles of the colour", "gpbgpbg", "rrgrrrb", {Pt::cell(0, 0), Pt::cell(1, 0)}, false, {}, 0},
    {"red red grey red red red clears five reds", "gpbgpbg", "rrgrrrb",
     {Pt::cell(0, 0), Pt::cell(1, 0), Pt::cell(2, 0), Pt::cell(3, 0), Pt::cell(4, 0), Pt::cell(5, 0)},
     false, {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {5, 0}}, 180},
    {"re-entering a counted tile voids the chain", "gpbgpbg", "rrrrbgp",
     {Pt::cell(0, 0), Pt::cell(1, 0), Pt::cell(2, 0), Pt::cell(1, 0), Pt::cell(3, 0)}, false, {}, 0},
    {"staying in the last tile changes nothing", "gpbgpbg", "rrrbgpb",
     {Pt::cell(0, 0), Pt::cell(1, 0), Pt::cell(1, 0, {12, 9}), Pt::cell(1, 0, {-20, -3}), Pt::cell(2, 0)},
     false, {{0, 0}, {1, 0}, {2, 0}}, 180},
    {"a diagonal step is ignored", "grbgpbg", "rrrgbpg",
     {Pt::cell(0, 0), Pt::cell(1, 1), Pt::cell(1, 0), Pt::cell(2, 0)}, false, {{0, 0}, {1, 0}, {2, 0}}, 180},
    {"leaving the touch area cancels", "gpbgpbg", "rrrgbpg",
     {Pt::cell(0, 0), Pt::cell(1, 0), Pt::cell(2, 0), Pt::point(15, 105)}, false, {}, 0},
    {"a gesture starting between tiles selects nothing", "gpbgpbg", "rrrgbpg",
     {Pt::point(57, 70), Pt::cell(0, 0), Pt::cell(1, 0), Pt::cell(2, 0)}, false, {}, 0},
    {"no tile reacts while input is off", "gpbgpbg", "rrrgbpg",
     {Pt::cell(0, 0), Pt::cell(1, 0), Pt::cell(2, 0)}, true, {}, 0},
};

void PrintTo(const ChainCase& tc, std::ostream* os) { *os << tc.name; }

class ChainRules : public BoardFixture, public ::testing::WithParamInterface<ChainCase> {};

}  // namespace

TEST_P(ChainRules, ClearsExactlyTheCountedTiles) {
    const ChainCase& tc = GetParam();
    ASSERT_TRUE(startRound());
    lay(boardWith(tc.row1, tc.row0));
    Snapshot before(layer());
    round()->inputEnabled = !tc.inputOff;

    std::vector<Vec2> pts;
    for (const Pt& p : tc.path) pts.push_back(p.c < 0 ? p.raw : at(p.c, p.r) + p.nudge);
    drag(pts);

    for (auto [c, r] : tc.cleared) EXPECT_TRUE(before.removed(c, r)) << "cell " << c << "," << r;
    EXPECT_EQ(before.removedCount(), static_cast<int>(tc.cleared.size()));
    EXPECT_EQ(round()->roundScore, tc.score);
    EXPECT_EQ(round()->roundMatchCount, tc.cleared.empty() ? 0 : 1);
    // Whatever happened, the gesture leaves no selection behind.
    EXPECT_TRUE(layer()->chainGlows.empty());
    EXPECT_EQ(layer()->chainLength, 0);
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 9; ++r) {
            Box* t = layer()->board[c][r];
            ASSERT_NE(t, nullptr) << "the board refills every cell";
            EXPECT_EQ(t->inChain, 0);
            EXPECT_FALSE(t->touched);
            EXPECT_FLOAT_EQ(t->getScale(), 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Board, ChainRules, ::testing::ValuesIn(kChainCases),
                         [](const ::testing::TestParamInfo<ChainCase>& info) {
                             std::string n;
                             for (const char* s = info.param.name; *s; ++s)
                                 n += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             return n;
                         });

class BoardTouch : public BoardFixture {};

TEST_F(BoardTouch, SelectedTilesShrinkWithAGlowUntilTheFingerLifts) {
    ASSERT_TRUE(startRound());
    lay(boardWith("gpbgpbg", "rrrgbpg"));
    Vec2 a = at(0, 0), b = at(1, 0);
    down(a.x, a.y);
    move(b.x, b.y);
    EXPECT_EQ(layer()->chainLength, 2);
    EXPECT_FALSE(layer()->singleTap);
    EXPECT_TRUE(layer()->touchActive);
    EXPECT_FLOAT_EQ(layer()->board[0][0]->getScale(), 0.6f);
    ASSERT_EQ(layer()->chainGlows.size(), 2u);
    EXPECT_EQ(layer()->chainGlows[1]->getPosition(), layer()->board[1][0]->getPosition());
    EXPECT_EQ(layer()->chainGlows[1]->getZOrder(), -1);
    EXPECT_EQ(layer()->chainGlows[1]->imageName(), "glowNew.png");
    up(b.x, b.y);
    EXPECT_TRUE(layer()->chainGlows.empty());
    EXPECT_FALSE(layer()->touchActive);
}

// What the board shows selected is what the chain holds: a tile of another
// colour gets no ring, and a voided chain drops every ring at once.
TEST_F(BoardTouch, RingsShowExactlyTheCountedTiles) {
    ASSERT_TRUE(startRound());
    // Reds in row 0, columns 0 to 2; grey above the third.
    lay(boardWith("pbgpbgp", "rrrbgpb"));
    Snapshot before(layer());
    auto shownSelected = [this] {
        int n = 0;
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 8; ++r) n += layer()->board[c][r]->getScale() != 1.0f;
        return n;
    };
    Vec2 a = at(0, 0), b = at(1, 0), c = at(2, 0), grey = at(2, 1);
    down(a.x, a.y);
    move(b.x, b.y);
    move(c.x, c.y);
    move(grey.x, grey.y);
    EXPECT_EQ(layer()->chainLength, 0) << "another colour restarts the count";
    EXPECT_FLOAT_EQ(layer()->board[2][1]->getScale(), 1.0f);
    EXPECT_EQ(layer()->chainGlows.size(), 3u);
    EXPECT_EQ(shownSelected(), 3);

    // Back onto the chain's last red: a counted tile, so the chain is void
    // and nothing shows selected any more.
    move(c.x, c.y);
    EXPECT_TRUE(layer()->chainBroken);
    EXPECT_TRUE(layer()->chainGlows.empty());
    EXPECT_EQ(shownSelected(), 0);
    move(b.x, b.y);
    EXPECT_TRUE(layer()->chainGlows.empty());
    up(b.x, b.y);
    EXPECT_EQ(before.removedCount(), 0);
    EXPECT_EQ(round()->roundScore, 0);
}

TEST_F(BoardTouch, AGestureFromBetweenTilesJoinsThePreviousColourAndCell) {
    ASSERT_TRUE(startRound());
    // Column 3 purple in rows 0 to 2 and 5.
    lay({"pbgrbgp", "gpbgpbg", "bgppgpb", "pbgrbgp", "gpbrpbg", "bgppgpb", "pbgpbgp", "gpbpbbg"});
    tapCell(3, 5);
    EXPECT_EQ(layer()->chainKind, 4);
    Snapshot before(layer());
    drag({Vec2(at(3, 0).x, 70), at(3, 0), at(3, 1), at(3, 2)});
    EXPECT_TRUE(before.removed(3, 0) && before.removed(3, 1) && before.removed(3, 2));
    EXPECT_EQ(before.removedCount(), 3);
    EXPECT_EQ(round()->roundScore, 180);
}

TEST_F(BoardTouch, ASuperTileInAChainIsClearedWithoutFiringAndEarnsTheBonus) {
    ASSERT_TRUE(startRound());
    lay(boardWith("gpbgpbg", "rRrgbpg"));
    Snapshot before(layer());
    dragCells({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(before.removedCount(), 3);
    EXPECT_EQ(round()->roundScore, 180 + 150);
}

// A gesture over three reds is interrupted before its lift counts: after the
// interruption nothing is marked, and the next tap elsewhere clears nothing
// of the cut-off chain.
class InterruptedGesture;

struct Interrupt {
    const char* name;
    void (*cut)(InterruptedGesture& t, Vec2 last);
};

void PrintTo(const Interrupt& i, std::ostream* os) { *os << i.name; }

class InterruptedGesture : public BoardFixture, public ::testing::WithParamInterface<Interrupt> {
public:
    // Lets the table's functions reach the fixture's helpers.
    using BoardFixture::finger;
    using BoardFixture::round;
    using BoardFixture::up;
};

const Interrupt kInterrupts[] = {
    {"Cancelled",
     [](InterruptedGesture& t, Vec2 last) { t.finger(engine::TouchPhase::Cancelled, 1, last); }},
    // The pause screen went up over the gesture and was closed again.
    {"LiftedWhileInputWasOff",
     [](InterruptedGesture& t, Vec2 last) {
         t.round()->inputEnabled = false;
         t.up(last.x, last.y);
         t.round()->inputEnabled = true;
     }},
    // The lift never came (the window lost the pointer without a word).
    {"EndNeverCame", [](InterruptedGesture&, Vec2) { engine::Director::get().input().clear(); }},
};

TEST_P(InterruptedGesture, LeavesNothingForTheNextTap) {
    ASSERT_TRUE(startRound());
    lay(boardWith("gpbgpbg", "rrrgbpg"));
    Vec2 a = at(0, 0), b = at(1, 0), c = at(2, 0);
    down(a.x, a.y);
    move(b.x, b.y);
    move(c.x, c.y);
    ASSERT_EQ(layer()->chainLength, 3);
    GetParam().cut(*this, c);
    Snapshot before(layer());
    tapCell(5, 5);
    EXPECT_EQ(before.removedCount(), 0);
    EXPECT_EQ(round()->roundScore, 0);
    EXPECT_TRUE(layer()->chainGlows.empty());
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(layer()->board[col][0]->inChain, 0);
        EXPECT_FLOAT_EQ(layer()->board[col][0]->getScale(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Board, InterruptedGesture, ::testing::ValuesIn(kInterrupts),
                         [](const ::testing::TestParamInfo<Interrupt>& info) {
                             return std::string(info.param.name);
                         });

// The pause screen ends the gesture under it: once it has shown, the rings
// are gone and the finger's lift after the resume clears nothing. The
// parameter: paused by leaving the app (else by the back key).
class PausedGesture : public BoardFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PausedGesture, ClearsNothingWhenTheFingerLiftsAfterTheResume) {
    ASSERT_TRUE(startRound());
    lay(boardWith("gpbgpbg", "rrrgbpg"));
    Snapshot before(layer());
    Vec2 a = at(0, 0), b = at(1, 0), c = at(2, 0);
    down(a.x, a.y);
    move(b.x, b.y);
    move(c.x, c.y);
    ASSERT_EQ(layer()->chainLength, 3);
    if (GetParam()) {
        app_.applicationDidEnterBackground();
        app_.applicationWillEnterForeground();
        step();
    } else {
        back();
    }
    ASSERT_NE(find<PauseLayer>(), nullptr);
    EXPECT_TRUE(layer()->chainGlows.empty());
    EXPECT_EQ(layer()->chainLength, 0);
    for (int col = 0; col < 3; ++col) EXPECT_FLOAT_EQ(layer()->board[col][0]->getScale(), 1.0f);

    back();
    ASSERT_EQ(find<PauseLayer>(), nullptr);
    ASSERT_TRUE(round()->inputEnabled);
    move(c.x + 5, c.y);
    up(c.x + 5, c.y);
    EXPECT_EQ(before.removedCount(), 0);
    EXPECT_EQ(round()->roundScore, 0);
    EXPECT_EQ(round()->roundMatchCount, 0);

    // The next gesture plays as usual.
    dragCells({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(before.removedCount(), 3);
    EXPECT_EQ(round()->roundScore, 180);
}

INSTANTIATE_TEST_SUITE_P(Board, PausedGesture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ByLeavingTheApp" : "ByTheBackKey");
                         });

TEST_F(BoardTouch, ASecondFingerIsIgnoredWhileTheFirstDraws) {
    ASSERT_TRUE(startRound());
    lay(boardWith("gpbgpbg", "rrrgbpg"));
    Snapshot before(layer());
    finger(engine::TouchPhase::Began, 1, at(0, 0));
    finger(engine::TouchPhase::Began, 2, at(5, 5));
    finger(engine::TouchPhase::Moved, 1, at(1, 0));
    finger(engine::TouchPhase::Moved, 2, at(5, 6));
    finger(engine::TouchPhase::Ended, 2, at(5, 6));
    EXPECT_EQ(before.removedCount(), 0);
    EXPECT_EQ(layer()->chainLength, 2);
    finger(engine::TouchPhase::Moved, 1, at(2, 0));
    finger(engine::TouchPhase::Ended, 1, at(2, 0));
    EXPECT_EQ(before.removedCount(), 3);
    EXPECT_FALSE(before.removed(5, 5));
}

// The top row is inside the touch area up to its upper edge, in both window
// heights; a little above it the gesture is cancelled.
struct TopRowCase {
    float height;
    float endAbove;  // the last point: so far above the third tile's centre
    int cleared;
};

class TopRowTouch : public BoardFixture, public ::testing::WithParamInterface<TopRowCase> {};

TEST_P(TopRowTouch, AChainEndingHighOnTheTopRowClears) {
    const TopRowCase& tc = GetParam();
    engine::Director::get().setDesignSize({480, tc.height});
    ASSERT_TRUE(startRound());
    lay({"rrrgbpg", "gpbgpbg", "bgpbgpb", "pbgpbgp", "gpbgpbg", "bgpbgpb", "pbgpbgp", "gpbgpbg"});
    Snapshot before(layer());
    drag({at(0, 7), at(1, 7), at(2, 7), at(2, 7) + Vec2(0, tc.endAbove)});
    EXPECT_EQ(before.removedCount(), tc.cleared);
    EXPECT_EQ(round()->roundScore, tc.cleared ? 180 : 0);
}

INSTANTIATE_TEST_SUITE_P(Board, TopRowTouch,
                         ::testing::Values(TopRowCase{800, 28, 3}, TopRowCase{854, 28, 3},
                                           TopRowCase{800, 45, 0}, TopRowCase{854, 45, 0}),
                         [](const ::testing::TestParamInfo<TopRowCase>& info) {
                             return "Height" + std::to_string(int(info.param.height)) + "Above" +
                                    std::to_string(int(info.param.endAbove));
                         });
