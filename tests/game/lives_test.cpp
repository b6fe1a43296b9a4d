// Lives regeneration against the wall clock, and spending a life.
#include <ostream>
#include <string>

#include "game/shell/Timer.h"
#include "tests/game/fixture.h"

namespace {

// Checks how lives come back with time: one for each whole 180 seconds since a reference time, up
// to a stock of 10. The state is the pair global_Life and global_StartTime, mirrored in the stored
// record and on livesLabel. Tests move the wall clock or the reference, then let launch() or
// CalculateLivesAccordingToStoredTime() settle the account, with spendLife() as the opposite step.
// Seconds that don't fill a period must stay owed, so the reference moves by whole periods and not
// simply to the present.
const char* const kBell = "Sounds/MATCH 3 LIFE GAIN 3 BELL.mp3";

class LivesTest : public GameFixture {
protected:
    int bells() {
        int n = 0;
        for (const engine::AudioCall& c : audio().calls())
            if (c.call == "playEffect" && c.name == kBell) ++n;
        return n;
    }
    // A launched game with a saved (non-first-run) record.
    void launchWith(int lives, double startTime) {
        // Written before launch(), which reads it. The start time is cast to int, so this helper
        // suits times up to 2147483647; the 2040 tests call writeStore themselves.
        writeStore({{"GameRounds", 4}, {"CurrentLevel", 2}, {"Life", lives},
                    {"StartTime", static_cast<int>(startTime)}},
                   {});
        launch();
    }
};

TEST_F(LivesTest, ClockIsWholeSeconds) {
    // A fraction of 0.75 is dropped, not rounded up. The exact comparisons of times below depend
    // on whole seconds.
    engine::WallClock::set(kClockStart + 0.75);
    EXPECT_EQ(Timer::getCurrentTimeFromTimer(), kClockStart);
}

struct RegenCase {
    const char* name;
    int lives;
    double elapsed;         // seconds since the reference; negative: the clock was set back
    bool soundOn;
    int lives_after;
    double reference_after;  // relative to now
    int bells;
    // Whether the call writes the record. This happens even when no life is gained, but not with a
    // full stock.
    bool saved;
};

// GoogleTest finds this by its name and signature and uses it to print a failing case by name
// instead of as raw bytes.
void PrintTo(const RegenCase& c, std::ostream* os) { *os << c.name; }

// For example, 5 lives and 1000 s: 1000 / 180 gives 5 whole periods, so 10 lives, and the 100 s
// left over put the reference at now - 100. An hour holds 20 periods, but 2 lives still stop at
// 10. In these cases the bell rings where exactly one life is credited and sound is on.
const RegenCase kRegenCases[] = {
    {"NineLives179s", 9, 179, true, 9, -179, 0, true},
    {"NineLives180sBell", 9, 180, true, 10, 0, 1, true},
    {"NineLives181sCarriesOne", 9, 181, true, 10, -1, 1, true},
    {"OneLifeSoundOffNoBell", 9, 200, false, 10, -20, 0, true},
    {"FiveLives1000s", 5, 1000, true, 10, -100, 0, true},
    {"TwoLivesOneHourCapped", 2, 3600, true, 10, 0, 0, true},
    {"ThreeLives400sTwoSilent", 3, 400, true, 5, -40, 0, true},
    {"FullStockUntouched", 10, 500, true, 10, -500, 0, false},
    {"ClockSetBack", 9, -50, true, 9, 50, 0, true},
};

class RegenTest : public LivesTest, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(RegenTest, CreditsWholePeriods) {
    const RegenCase& c = GetParam();
    launch();
    GameScene* g = game();
    double now = Timer::getCurrentTimeFromTimer();
    g->global_Life = c.lives;
    // A negative elapsed time puts the reference ahead of now: -50 gives now + 50, as if the clock
    // had been set back.
    g->global_StartTime = now - c.elapsed;
    g->soundOn = c.soundOn;
    g->global_TotalCoins = 321;   // unsaved: shows whether the record was written
    // Launching may have made sounds of its own, and the bell count must not include them.
    audio().clearCalls();

    g->CalculateLivesAccordingToStoredTime();

    EXPECT_EQ(g->global_Life, c.lives_after);
    EXPECT_EQ(g->global_StartTime, now + c.reference_after);
    // The field is unsigned, so a reference in the future has to give 0 and not a huge wrapped
    // number.
    EXPECT_EQ(g->elapsedSinceStart, c.elapsed > 0 ? static_cast<unsigned>(c.elapsed) : 0u);
    EXPECT_EQ(bells(), c.bells);
    // Checks both directions: 321 must be in the store when a save is expected and must be absent
    // when it is not.
    EXPECT_EQ(store().getInt("TotalCoins") == 321, c.saved);
    if (c.saved) {
        EXPECT_EQ(store().getInt("Life"), c.lives_after);
        EXPECT_EQ(store().getInt("StartTime"), static_cast<int>(now + c.reference_after));
        ASSERT_TRUE(g->livesLabel);
        EXPECT_EQ(g->livesLabel->getString(), "x " + std::to_string(c.lives_after));
    }
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Lives, RegenTest, ::testing::ValuesIn(kRegenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivesTest, LaunchCreditsTimeSpentClosed) {
    // Closed for 560 s: three periods make 4 lives into 7, and the remaining 20 s stay owed.
    launchWith(4, kClockStart - 3 * 180 - 20);
    EXPECT_EQ(game()->global_Life, 7);
    EXPECT_EQ(game()->global_StartTime, kClockStart - 20);
    EXPECT_EQ(store().getInt("Life"), 7);
    EXPECT_EQ(bells(), 0);
}

TEST_F(LivesTest, ClockSetBackAndForthLosesNoWaitedTime) {
    launchWith(8, kClockStart - 100);
    // The reference now lies 4900 s ahead of the clock. It must be left alone, or the 100 s
    // already waited would be lost.
    engine::WallClock::set(kClockStart - 5000);
    game()->CalculateLivesAccordingToStoredTime();
    EXPECT_EQ(game()->global_Life, 8);
    EXPECT_EQ(game()->global_StartTime, kClockStart - 100);

    // Back to the true time plus the 80 s still owed: one life.
    engine::WallClock::set(kClockStart + 80);
    game()->CalculateLivesAccordingToStoredTime();
    EXPECT_EQ(game()->global_Life, 9);
    EXPECT_EQ(game()->global_StartTime, kClockStart + 80);
}

TEST_F(LivesTest, SpendingAtFullStockStartsTheClock) {
    launch();
    engine::WallClock::set(kClockStart + 500);
    // Breaking a full stock of 10 moves the reference to the present, since there was no waiting
    // time to keep.
    game()->spendLife();
    EXPECT_EQ(game()->global_Life, 9);
    EXPECT_EQ(game()->global_StartTime, kClockStart + 500);
    EXPECT_EQ(store().getInt("Life"), 9);
    EXPECT_EQ(store().getInt("StartTime"), 1700000500);
    EXPECT_EQ(store().getInt("GameRounds"), 1);   // the first save ends the first run

    // Below full the reference stays where it was.
    engine::WallClock::set(kClockStart + 600);
    game()->spendLife();
    EXPECT_EQ(game()->global_Life, 8);
    EXPECT_EQ(game()->global_StartTime, kClockStart + 500);

    // The first new life comes 180 s after the stock was broken.
    engine::WallClock::set(kClockStart + 680);
    game()->CalculateLivesAccordingToStoredTime();
    EXPECT_EQ(game()->global_Life, 9);
}

// 2040-01-01: past the seconds a 32-bit integer holds.
constexpr double k2040 = 2208988800;

TEST_F(LivesTest, AfterTwentyThirtyEightALifeSpentTakesItsWholePeriod) {
    engine::WallClock::set(k2040);
    launch();
    game()->spendLife();
    EXPECT_EQ(store().getInt("StartTime"), 2208988800);
    // Reads the record back, so the next check covers the stored value and not the one still in
    // memory.
    game()->readGameData();
    EXPECT_EQ(game()->global_StartTime, k2040);

    // After one second no life may be due. A reference cut down to 2147483647 would look over 61
    // million seconds old and fill the stock at once.
    engine::WallClock::set(k2040 + 1);
    game()->CalculateLivesAccordingToStoredTime();
    EXPECT_EQ(game()->global_Life, 9);
    engine::WallClock::set(k2040 + 180);
    game()->CalculateLivesAccordingToStoredTime();
    EXPECT_EQ(game()->global_Life, 10);
}

TEST_F(LivesTest, AfterTwentyThirtyEightALaunchCreditsTheTimeSpentClosed) {
    engine::WallClock::set(k2040);
    // 200 s closed are one period and 20 s over, so 7 lives become 8 and the reference ends 20 s
    // before now.
    writeStore({{"GameRounds", 4}, {"Life", 7}, {"StartTime", 2208988800 - 200}}, {});
    launch();
    EXPECT_EQ(game()->global_Life, 8);
    EXPECT_EQ(game()->global_StartTime, k2040 - 20);
    EXPECT_EQ(store().getInt("StartTime"), 2208988780);
}

TEST_F(LivesTest, InfiniteLivesSpendNothing) {
    writeStore({{"GameRounds", 4}, {"Life", 3}, {"StartTime", 1699999990}},
               {{"InfiniteLife", true}});
    launch();
    // Taken after launch, so the comparison covers spendLife alone.
    double reference = game()->global_StartTime;
    engine::WallClock::set(kClockStart + 100);
    game()->spendLife();
    EXPECT_EQ(game()->global_Life, 3);
    EXPECT_EQ(game()->global_StartTime, reference);
}

TEST_F(LivesTest, LabelOfAScreenThatIsGoneIsNeverWritten) {
    launch();
    engine::Layer* screen = engine::Layer::create();
    game()->addChild(screen);
    engine::Label* label = engine::Label::create("x 5", "tahomabd.ttf", 17);
    screen->addChild(label);
    game()->livesLabel = label;
    step();
    ASSERT_EQ(game()->livesLabel.get(), label);

    // Removing the screen destroys its label, and livesLabel must then read as null instead of
    // dangling.
    screen->removeFromParent(true);
    step();
    EXPECT_FALSE(game()->livesLabel);

    game()->global_Life = 5;
    game()->global_StartTime = Timer::getCurrentTimeFromTimer() - 180;
    game()->CalculateLivesAccordingToStoredTime();
    ASSERT_TRUE(game()->livesLabel);
    EXPECT_EQ(game()->livesLabel->getString(), "x 6");
    // The update made a label of its own, attached to no screen, rather than writing to the one
    // that is gone.
    EXPECT_EQ(game()->livesLabel->getParent(), nullptr);
}

}  // namespace
