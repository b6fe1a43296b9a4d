// Launch, the splash, the player record and the app's background/foreground
// handling.
#include <climits>
#include <map>
#include <string>

#include "game/screens/MenuLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/shell/Describe.h"
#include "tests/game/fixture.h"

namespace {

// Every field the record dump gives, as text, to compare whole records.
class MapSink : public engine::FieldSink {
public:
    // Keyed by field name, so two dumps can be compared with == whatever order the fields arrived
    // in.
    std::map<std::string, std::string> values;
    void fieldInt(const char* n, long long v) override { values[n] = std::to_string(v); }
    // std::to_string writes six decimals, so a smaller difference between two values does not show
    // in a comparison.
    void fieldFloat(const char* n, double v) override { values[n] = std::to_string(v); }
    void fieldBool(const char* n, bool v) override { values[n] = v ? "true" : "false"; }
    void fieldString(const char* n, const std::string& v) override { values[n] = v; }
};

// Returns a text copy of the game's record in memory, not of the store, so a dump taken earlier
// stays as it was while the game changes.
std::map<std::string, std::string> recordDump() {
    MapSink sink;
    gamedump::record(sink);
    return sink.values;
}

// What a first launch leaves on disk. The keys are the store's; the record dump has the same names
// with "global_" in front.
const std::map<std::string, int> kFirstRunInts = {
    {"GameRounds", 0},     {"CurrentLevel", 1},   {"HighScore", 0},
    {"TotalStar", 0},      {"CurrentLevelStarCount", 0},
    {"TotalCoins", 0},     {"GoldBricks", 0},     {"Life", 10},
    {"StartTime", 1700000000}, {"isTimeAdded", 0}, {"CountLaneClear", 0},
    {"CountTimerUsed", 0}, {"CountStarUsed", 0},  {"CountSplashUsed", 0},
};
// Bonuses and ownership flags that a first launch stores as false.
const char* const kFirstRunBools[] = {"InfiniteLife", "TimerBonus", "SplashBonus", "StarBonus",
                                      "DestroyerBonus"};

// Unlike a fixture that launches in SetUp(), this leaves the launch to each test, because several
// must fill the store with writeStore() before the game reads it.
class ShellTest : public GameFixture {};

TEST_F(ShellTest, FirstRunWritesDefaultsAndTheFirstSaveEndsIt) {
    launch();
    // What reached the disk, read back by a store of its own.
    store().sync();
    // A second store object on the same file cannot answer from the game's memory. The sync()
    // before it is needed so that the file holds the written values.
    engine::SettingsStore disk(dataDir_ + "/settings.dat");
    for (const auto& [key, value] : kFirstRunInts) {
        EXPECT_TRUE(disk.has(key)) << key;
        // The fallback -1 is none of the expected values, so a missing key cannot pass as a
        // default.
        EXPECT_EQ(disk.getInt(key, -1), value) << key;
    }
    for (const char* key : kFirstRunBools) {
        EXPECT_TRUE(disk.has(key)) << key;
        // The fallback is the opposite of the expected value for the same reason: a key that was
        // never written would read as true.
        EXPECT_FALSE(disk.getBool(key, true)) << key;
    }

    // Memory holds the same values, but for one more game round.
    GameScene* g = game();
    ASSERT_NE(g, nullptr);
    auto memory = recordDump();
    for (const auto& [key, value] : kFirstRunInts) {
        std::string field = "global_" + key;
        // Checked before the lookups below, since operator[] on a map would insert an empty string
        // for a missing field.
        ASSERT_EQ(memory.count(field), 1u) << field;
        // The round is counted in memory only, so the disk still says 0 here. StartTime is a
        // fractional number in memory, so it is compared as a number and not with the text of an
        // integer.
        if (key == "GameRounds") EXPECT_EQ(memory[field], "1");
        else if (key == "StartTime") EXPECT_EQ(g->global_StartTime, kClockStart);
        else EXPECT_EQ(memory[field], std::to_string(value)) << field;
    }
    for (const char* key : kFirstRunBools)
        EXPECT_EQ(memory["global_" + std::string(key)], "false") << key;
    EXPECT_TRUE(g->soundOn);
    EXPECT_FALSE(g->roundInProgress);
    EXPECT_FALSE(g->useTimerPower || g->useSplashPower || g->useStarPower || g->useSameTilePower);
    EXPECT_EQ(g->timerPowerPrice + g->starPowerPrice + g->splashPowerPrice + g->sameTilePowerPrice,
              350 + 400 + 500 + 600);
    EXPECT_TRUE(logged("GAME DATA INIT : start Time : 1700000000.000000"));
    EXPECT_TRUE(logged("-----Read Data Sucessful----- global_TotalCoins : 0"));

    // Saving carries the counted round to the store, where GameRounds goes from 0 to 1. That
    // nonzero count is what ends the first run.
    g->writeGameData();
    EXPECT_EQ(store().getInt("GameRounds"), 1);
}

TEST_F(ShellTest, StoredRecordLoadsAsItIs) {
    // The store must be filled before launch(), which reads it. A nonzero GameRounds marks the
    // record as an existing one.
    writeStore({{"GameRounds", 7}, {"CurrentLevel", 4}, {"TotalCoins", 1234}, {"GoldBricks", 3},
                {"Life", 10}, {"StartTime", 1699990000}, {"CountStarUsed", 2}},
               {{"InfiniteLife", true}, {"SplashBonus", true}});
    launch();
    GameScene* g = game();
    // Loading adds no round: 7 stays 7, while on a first run memory is one ahead of the disk.
    EXPECT_EQ(g->global_GameRounds, 7);
    EXPECT_EQ(g->global_CurrentLevel, 4);
    EXPECT_EQ(g->global_TotalCoins, 1234);
    EXPECT_EQ(g->global_GoldBricks, 3);
    EXPECT_EQ(g->global_StartTime, 1699990000.0);
    EXPECT_EQ(g->global_CountStarUsed, 2);
    EXPECT_TRUE(g->global_InfiniteLife);
    EXPECT_TRUE(g->global_SplashBonus);
    // This key was left out of the stored record, so it also shows that a missing flag reads as
    // false.
    EXPECT_FALSE(g->global_TimerBonus);
    // With infinite lives the label does not show the stored 10 but an 8 turned by 90 degrees,
    // which reads as an infinity sign.
    EXPECT_EQ(g->livesLabel->getString(), "8");
    EXPECT_EQ(g->livesLabel->getRotation(), 90);
    // rfind with position 0 tests whether the line starts with the text. The first-run message
    // must not appear, or the defaults would have replaced the stored record.
    for (const std::string& line : logs()) EXPECT_EQ(line.rfind("GAME DATA INIT", 0), std::string::npos);
    EXPECT_TRUE(logged("-----Read Data Sucessful----- global_TotalCoins : 1234"));
}

TEST_F(ShellTest, StoredLevelBelowOneReadsAsOne) {
    writeStore({{"GameRounds", 3}, {"CurrentLevel", 0}, {"Life", 10}}, {});
    launch();
    EXPECT_EQ(game()->global_CurrentLevel, 1);
}

// The store holds 64 bits; the record's counters are ints.
TEST_F(ShellTest, StoredCountsBeyondTheIntRangeReadAsItsEnds) {
    // Five billion is past INT_MAX, 2147483647. Plain truncation to 32 bits would give 705032704,
    // so the expected ends of the range prove that the value is clamped.
    writeStore({{"GameRounds", 3}, {"Life", 10}, {"TotalCoins", 5000000000}, {"HighScore", -5000000000}},
               {});
    launch();
    EXPECT_EQ(game()->global_TotalCoins, INT_MAX);
    EXPECT_EQ(game()->global_HighScore, INT_MIN);
}

TEST_F(ShellTest, ReadRestoresTheStoredRecordAndKeepsWholeSeconds) {
    launch();
    GameScene* g = game();
    // The extra .75 is there to be lost: the store keeps the time as an integer, so after the
    // write and the read only 123 whole seconds remain.
    g->global_StartTime = kClockStart + 123.75;
    g->global_TotalCoins = 40;
    g->writeGameData();
    g->global_TotalCoins = 999;   // not saved
    // Changed after the write, like the coins above, so the read has to bring back the saved 10.
    g->global_Life = 3;
    g->readGameData();
    EXPECT_EQ(g->global_TotalCoins, 40);
    EXPECT_EQ(g->global_Life, 10);
    EXPECT_EQ(g->global_StartTime, kClockStart + 123);
    EXPECT_EQ(store().getInt("StartTime"), 1700000123);
}

TEST_F(ShellTest, ResetGameDataChangesNoValue) {
    writeStore({{"GameRounds", 2}, {"TotalCoins", 77}, {"Life", 6}, {"StartTime", 1700000000}}, {});
    launch();
    GameScene* g = game();
    // This value exists only in memory. It would show a reset that reloads from the store (500
    // would become 0) as well as one that saves (the store would get 500).
    g->global_HighScore = 500;   // unsaved on purpose
    auto before = recordDump();
    g->resetGameData();
    EXPECT_EQ(recordDump(), before);
    EXPECT_EQ(store().getInt("TotalCoins"), 77);
    EXPECT_EQ(store().getInt("HighScore"), 0);
}

TEST_F(ShellTest, HintOrderIsOneToNine) {
    launch();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(game()->hintOrder[i], i + 1);
    EXPECT_EQ(game()->hintIndex, 0);
    EXPECT_TRUE(logged("Index 0 Value 1"));
    EXPECT_TRUE(logged("Index 8 Value 9"));
    // Loading a second time must give the same order again, neither shuffled nor continued from 9.
    game()->loadHintIndexArray();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(game()->hintOrder[i], i + 1);
}

TEST_F(ShellTest, LaunchPreloadsTheEffectsInOrder) {
    launch();
    std::vector<std::string> preloaded;
    for (const engine::AudioCall& c : audio().calls())
        if (c.call == "preloadEffect") preloaded.push_back(c.name);
    // An ASSERT, because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(preloaded.size(), 26u);
    EXPECT_EQ(preloaded[0], "Sounds/MATCH 3 BOMBER.mp3");
    EXPECT_EQ(preloaded[5], "Sounds/MATCH 3 SUPER TILE.mp3");
    // Indexes 8 to 17 span the musical notes 1 to 10. The space before ".mp3" belongs to the name.
    EXPECT_EQ(preloaded[8], "Sounds/MATCH 3 MUSICAL NOTE 1 NEW .mp3");
    EXPECT_EQ(preloaded[17], "Sounds/MATCH 3 MUSICAL NOTE 10 NEW .mp3");
    EXPECT_EQ(preloaded[25], "Sounds/MATCH 3 HIGH SCORE OPT 2.mp3");
    EXPECT_EQ(engine::Director::get().animationInterval(), 1.0 / 60);
}

TEST_F(ShellTest, SplashGivesWayToTheMenuAtThreeSeconds) {
    launch();
    engine::Scene* scene = engine::Director::get().runningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    EXPECT_EQ(scene->getChildren()[0], game());
    EXPECT_TRUE(logged("i m in splash layer function"));

    ASSERT_EQ(game()->getChildren().size(), 1u);
    engine::Node* splash = game()->getChildren()[0];
    EXPECT_EQ(splash->imageName(), "logo-screen.png");
    EXPECT_EQ(splash->getZOrder(), 200);
    EXPECT_EQ(splash->getPosition().x, 240);
    EXPECT_EQ(splash->getPosition().y, 400);

    // A step is 1/60 s: 179 steps stop just short of three seconds, and the 180th reaches them.
    step(179);
    EXPECT_EQ(find<MenuLayer>(), nullptr);
    EXPECT_FALSE(logged("---------- inside load menu layer"));
    step(1);
    ASSERT_NE(find<MenuLayer>(), nullptr);
    EXPECT_TRUE(logged("---------- inside load menu layer"));
    // The menu is now the only child, so the splash was removed and not merely covered.
    ASSERT_EQ(game()->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<MenuLayer*>(game()->getChildren()[0]), nullptr);
}

TEST_F(ShellTest, ScreenSwitchRemovesEveryChildIncludingOverlays) {
    launchToMenu();
    // Puts an overlay beside the menu by hand. The switch must clear it too, or it would stay on
    // top of the new screen.
    game()->addChild(PauseLayer::create());
    game()->addMenuLayer(nullptr);
    step();
    ASSERT_EQ(game()->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<MenuLayer*>(game()->getChildren()[0]), nullptr);
    EXPECT_EQ(find<PauseLayer>(), nullptr);
}

TEST_F(ShellTest, ButtonSoundFollowsSoundOn) {
    launch();
    // Drops the calls recorded during launch, so that the list below holds only what the two
    // button sounds produce.
    audio().clearCalls();
    game()->playButtonSound();
    game()->soundOn = false;
    game()->playButtonSound();
    // Two requests, one call: the one made with sound off reaches the audio service not even as a
    // silent play.
    ASSERT_EQ(audio().calls().size(), 1u);
    EXPECT_EQ(audio().calls()[0].call, "playEffect");
    EXPECT_EQ(audio().calls()[0].name, "Sounds/MATCH 3 BUTTON.mp3");
}

// Keeps the names of the music calls in the order they were made and leaves out effects, so a test
// can compare the whole sequence at once.
std::vector<std::string> musicCalls(const engine::RecordingAudio& a) {
    std::vector<std::string> out;
    for (const engine::AudioCall& c : a.calls())
        if (c.call.find("BackgroundMusic") != std::string::npos) out.push_back(c.call);
    return out;
}

TEST_F(ShellTest, ForegroundDuringARoundShowsOnePauseScreen) {
    launchToMenu();
    // The flag alone stands for a running round; no level has to be played to reach the pause on
    // return.
    game()->roundInProgress = true;
    audio().clearCalls();

    app_.applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::get().isAnimating());
    app_.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::get().isAnimating());
    // Animating and paused are separate states: the frame loop runs again, but the game beneath
    // the pause screen stands still.
    EXPECT_TRUE(engine::Director::get().isPaused());
    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
    EXPECT_EQ(game()->getChildren().back(), find<PauseLayer>());
    EXPECT_TRUE(game()->pauseShown);
    // Showing the pause screen ends the in-progress state and blocks the board's input, while
    // pauseShown records that the screen is up.
    EXPECT_FALSE(game()->roundInProgress);
    EXPECT_TRUE(round()->backOverlayOpen);
    EXPECT_FALSE(round()->inputEnabled);
    // The second resume comes with the pause screen: returning outside a round gives only one.
    EXPECT_EQ(musicCalls(audio()), (std::vector<std::string>{"pauseBackgroundMusic",
                                                            "resumeBackgroundMusic",
                                                            "resumeBackgroundMusic"}));

    // A second trip to the background while the pause screen is still up must not stack another on
    // it.
    app_.applicationDidEnterBackground();
    app_.applicationWillEnterForeground();
    step();
    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
}

TEST_F(ShellTest, ForegroundOutsideARoundOnlyResumes) {
    launchToMenu();
    game()->soundOn = false;   // the music comes back all the same
    audio().clearCalls();
    app_.applicationDidEnterBackground();
    // The director's own step counter shows whether frames really ran, which the step() call alone
    // does not tell.
    uint64_t before = engine::Director::get().steps();
    step(30);   // no steps run in the background
    EXPECT_EQ(engine::Director::get().steps(), before);
    app_.applicationWillEnterForeground();
    step();
    EXPECT_EQ(find<PauseLayer>(), nullptr);
    EXPECT_FALSE(engine::Director::get().isPaused());
    EXPECT_FALSE(game()->pauseShown);
    EXPECT_TRUE(round()->inputEnabled);
    EXPECT_EQ(musicCalls(audio()),
              (std::vector<std::string>{"pauseBackgroundMusic", "resumeBackgroundMusic"}));
}

TEST_F(ShellTest, TeardownShutsAudioDown) {
    launch();
    audio().clearCalls();
    app_.applicationWillTerminate();
    // Must hold before back() is used below, since back() on an empty vector is undefined.
    ASSERT_FALSE(audio().calls().empty());
    EXPECT_EQ(audio().calls().back().call, "end");
}

}  // namespace
