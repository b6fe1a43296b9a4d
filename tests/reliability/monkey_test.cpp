// The monkey's checks catch each fault they are there for, its screen count
// tells the popups apart, and a failure it writes replays to the same event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/monkey.h"
#include "app/options.h"
#include "game/screens/MenuLayer.h"
#include "game/screens/PauseLayer.h"
#include "tests/game/board_support.h"

namespace fs = std::filesystem;

namespace {

// Puts faults into a live game held in this process and expects app::GameChecker to name each one,
// then runs the built program to see that failures replay and seeds repeat. The checker is
// attached once the board fixture is up and detached before it goes down, and the fault and popup
// fixtures inherit that. A check returns an empty string when all is well and otherwise a message.
// The later tests use no board: they start the program through a shell in a scratch directory of
// their own, or call the option parser directly.
class MonkeyCheckTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        checker_.attach();
    }
    void TearDown() override {
        checker_.detach();
        // The director outlives the test, so a pause left by a planted fault would carry over into
        // the next one.
        if (engine::Director::get().isPaused()) engine::Director::get().resume();
        BoardFixture::TearDown();
    }
    app::GameChecker checker_;
};

TEST_F(MonkeyCheckTest, APlayedRoundHoldsEveryInvariant) {
    ASSERT_TRUE(startRound());
    lay({"rrrgbpg", "gbpgbpr", "bpgbprg", "pgbprgb", "gbprgbp", "bprgbpg", "prgbpgb", "rgbpgbp"});
    dragCells({{0, 7}, {1, 7}, {2, 7}});
    EXPECT_EQ(checker_.check(true), "");
    EXPECT_GT(checker_.savesChecked(), 0);
    // The single check(true) above accounts for the one board. The number of saves is only bounded
    // from below.
    EXPECT_EQ(checker_.boardsChecked(), 1);
}

struct Fault {
    const char* name;
    std::function<void(MonkeyCheckTest&)> make;
    // Handed to check() as it is. Only the two board faults set it, because an empty cell counts
    // as a fault only once a touch has ended.
    bool touchEnded;
    const char* message;  // a part of what the check says
};

// The parameter is an index into kFaults rather than a Fault, so GoogleTest has just an int to
// copy and print.
class MonkeyFaultTest : public MonkeyCheckTest, public ::testing::WithParamInterface<int> {
public:
    InGameMainLayer* round() { return startRound(); }
    GameScene* root() { return game(); }
    engine::SettingsStore& settings() { return store(); }
};

const Fault kFaults[] = {
    {"EmptyCell", [](MonkeyCheckTest&) { InGameMainLayer::sharedScene()->removeTile(3, 4); }, true,
     "board cell (3, 4) empty after a touch end"},
    {"TileOffTheBoard",
     [](MonkeyCheckTest&) {
         // Static, so the tile stays alive after this lambda returns; the check runs later and has
         // to find a real tile in the cell, one without a parent.
         static engine::RefPtr<Box> keep;
         keep = InGameMainLayer::sharedScene()->board[2][5];
         keep->removeFromParent();
     },
     true, "board cell (2, 5) holds a tile that is not on the board"},
    {"NegativeCoins", [](MonkeyCheckTest&) { GameScene::sharedScene()->global_TotalCoins = -1; },
     false, "coins negative: -1"},
    {"NegativeBricks", [](MonkeyCheckTest&) { GameScene::sharedScene()->global_GoldBricks = -2; },
     false, "bricks negative: -2"},
    {"NegativeLives", [](MonkeyCheckTest&) { GameScene::sharedScene()->global_Life = -1; }, false,
     "lives negative: -1"},
    {"SavedOtherThanMemory",
     [](MonkeyCheckTest&) {
         // The record is saved first so that everything agrees; then memory goes to 7 and the
         // store to 8, which leaves TotalCoins as the one difference the flush can show.
         GameScene* g = GameScene::sharedScene();
         g->writeGameData();
         g->global_TotalCoins = 7;
         engine::Director::get().store().setInt("TotalCoins", 8);
         engine::Director::get().store().flush();
     },
     false, "the store holds TotalCoins=i:8, the record in memory i:7"},
    {"UnsavedChangeAtAFlush",
     [](MonkeyCheckTest&) {
         GameScene* g = GameScene::sharedScene();
         // Changed in memory with no writeGameData() after it, so the store still has 0 where
         // memory has 3.
         g->global_CountStarUsed = 3;
         g->resetGameData();
     },
     false, "CountStarUsed=i:0, the record in memory i:3"},
    {"FileOtherThanTheFlush",
     [](MonkeyCheckTest&) {
         engine::SettingsStore& s = engine::Director::get().store();
         GameScene::sharedScene()->writeGameData();
         // Waits for the pending write to land; a late one could otherwise replace the file forged
         // below.
         s.sync();
         engine::SettingsStore::Values v = app::recordInMemory();
         // Only the file gets 99. Memory and store still agree, so comparing those two would miss
         // this fault.
         v["GoldBricks"] = "i:99";
         std::string text = engine::SettingsStore::serialize(v);
         ASSERT_TRUE(engine::SettingsStore::writeAtomically(s.path(), text));
     },
     false, "the save file holds GoldBricks=i:99"},
    {"TwoFullScreens",
     [](MonkeyCheckTest&) { GameScene::sharedScene()->addChild(MenuLayer::create()); }, false,
     "the root layer shows 2 full screens"},
    {"TwoPauseScreens",
     [](MonkeyCheckTest&) {
         GameScene::sharedScene()->addChild(PauseLayer::create());
         GameScene::sharedScene()->addChild(PauseLayer::create());
     },
     false, "2 PauseLayer screens at once"},
    {"PausedWithoutPauseScreen", [](MonkeyCheckTest&) { engine::Director::get().pause(); }, false,
     "paused with no pause screen"},
};

TEST_P(MonkeyFaultTest, IsCaught) {
    const Fault& f = kFaults[GetParam()];
    ASSERT_TRUE(round());
    // A clean result here shows that the message found afterwards comes from the planted fault and
    // not from the round itself.
    ASSERT_EQ(checker_.check(true), "") << "the round before the fault";
    f.make(*this);
    EXPECT_NE(checker_.check(f.touchEnded).find(f.message), std::string::npos)
        << "expected: " << f.message;
}

// The range follows the size of the table, so a new row in kFaults becomes a test without further
// edits.
INSTANTIATE_TEST_SUITE_P(Faults, MonkeyFaultTest,
                         ::testing::Range(0, int(std::size(kFaults))),
                         [](const auto& info) { return std::string(kFaults[info.param].name); });

// An empty board between touches (tiles falling) is not yet a fault.
TEST_F(MonkeyCheckTest, BoardIsCheckedOnlyAfterATouchEnd) {
    ASSERT_TRUE(startRound());
    InGameMainLayer::sharedScene()->removeTile(0, 0);
    // The same kind of hole that EmptyCell reports with true passes with false.
    EXPECT_EQ(checker_.check(false), "");
}

// Lives below zero from the save are the save's, not a fault of play; play
// taking them lower is.
TEST_F(MonkeyCheckTest, NegativeLivesFromTheSaveAreAllowedButNoLower) {
    // The checker is off while the save is swapped and on again before the launch, because the
    // limit it reports is the life count the save held at launch.
    checker_.detach();
    writeStore({{"GameRounds", 9}, {"CurrentLevel", 3}, {"Life", -2},
                {"StartTime", int(kClockStart)}},
               {});
    checker_.attach();
    launchToMenu();
    EXPECT_EQ(checker_.check(false), "");
    game()->global_Life = -3;
    // The save moved the floor from 0 to -2: -2 passed above, and -3 is one below it.
    EXPECT_EQ(checker_.check(false), "lives negative: -3 (the save at launch held -2 or more)");
}

TEST_F(MonkeyCheckTest, ALaunchReadsBackTheSavedRecordLivesAside) {
    launchToMenu();
    engine::SettingsStore::Values saved = app::recordInMemory();
    // Life and StartTime now differ from memory and the comparison still passes: a launch may
    // regain lives by the clock, which changes both.
    saved["Life"] = "i:3";
    saved["StartTime"] = "i:5";
    EXPECT_EQ(app::compareWithSaved(saved), "");
    saved["GoldBricks"] = "i:12";
    EXPECT_EQ(app::compareWithSaved(saved),
              "after a new launch the record holds GoldBricks=i:0, the last run saved i:12");
    // GoldBricks still differs, 12 against 0, yet nothing is reported: a saved GameRounds of 0
    // turns the whole comparison off.
    saved["GameRounds"] = "i:0";
    EXPECT_EQ(app::compareWithSaved(saved), "") << "a first-run save is not read back";
}

struct PopupCase {
    int lives;
    // Saved as the TimerBonus flag. With 5 lives and this set, Play leads to the power-up popup;
    // with 0 or 2 lives a popup about lives comes up.
    bool unlocked;
    const char* popup;
};

class MonkeyScreensTest : public MonkeyCheckTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(MonkeyScreensTest, PlayShowsThePopupByName) {
    const PopupCase& c = GetParam();
    writeStore({{"GameRounds", 9}, {"CurrentLevel", 3}, {"Life", c.lives},
                {"StartTime", int(kClockStart)}, {"TotalCoins", 1000}},
               {{"TimerBonus", c.unlocked}});
    launch();
    EXPECT_EQ(app::screensShown(), std::set<std::string>{"Splash"});
    // Long enough for the splash to give way to the menu; the set must then hold the menu alone.
    wait(3.1);
    EXPECT_EQ(app::screensShown(), std::set<std::string>{"MenuLayer"});
    tap(250, 413);
    wait(1.2);
    // The popup lies over the menu, so both are listed.
    EXPECT_EQ(app::screensShown(), (std::set<std::string>{"MenuLayer", c.popup}));
    // A menu with a popup over it must not count as two full screens.
    EXPECT_EQ(checker_.check(false), "");
}

INSTANTIATE_TEST_SUITE_P(Popups, MonkeyScreensTest,
                         ::testing::Values(PopupCase{0, false, "LifeOverPopup"},
                                           PopupCase{2, false, "LifeLessPopup"},
                                           PopupCase{5, true, "PowerUpPopup"}),
                         [](const auto& info) { return std::string(info.param.popup); });

// Each screen and popup puts itself on the list from its own file, in no
// fixed order: the report lists each once, the known ones in this order (a
// new screen may come anywhere between them).
TEST(MonkeyScreens, EveryScreenAndPopupIsListedOnceInReportOrder) {
    const std::vector<std::string> known{"Splash", "MenuLayer", "InGameMainLayer", "PauseLayer",
                                         "GameOverLayer", "SettingLayer", "backBuutonCallLayer",
                                         "InventoryLayer", "InappPurchaseLayer", "InstructionsLayer",
                                         "AboutLayer", "LifeLessPopup", "LifeOverPopup", "PowerUpPopup"};
    const std::vector<std::string>& all = app::allScreens();
    // A set drops repeats, so the sizes match only if no name is listed twice.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    std::vector<std::string> knownInReport;
    // Names outside the known list are skipped, so a new screen leaves this test passing while a
    // lost or reordered one fails it.
    for (const std::string& s : all)
        if (std::find(known.begin(), known.end(), s) != known.end()) knownInReport.push_back(s);
    EXPECT_EQ(knownInReport, known);
}

TEST_F(MonkeyCheckTest, ButtonsAreWhereTheFingerPressesThem) {
    launchToMenu();
    std::vector<app::ButtonSpot> buttons = app::visibleButtons();
    auto play = std::find_if(buttons.begin(), buttons.end(),
                             [](const app::ButtonSpot& b) { return b.image == "play_btn.png"; });
    ASSERT_NE(play, buttons.end());
    // The same point the popup test taps to press Play, so a button that moves away from it shows
    // up here.
    EXPECT_TRUE(play->rect.containsPoint({250, 413}));
}

// ---- The program ----

struct ProgramRun {
    // The program's exit code, or -1 if it did not exit normally, for example when a signal ended
    // it.
    int code;
    std::string out;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arguments are pasted unquoted into a shell command, so none of them may contain a space.
// Each run overwrites output.txt in dir, which is why the text is read back before returning.
ProgramRun runProgram(const std::string& args, const fs::path& dir) {
    std::string exe = std::string(GLOAM_TEST_BINARY_DIR) + "/gloamhollow";
    fs::path log = dir / "output.txt";
    std::string cmd = exe + " --assets " + GLOAM_TEST_ASSET_DIR + " " + args + " > " +
                      log.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code, so it has to be unpacked first.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(log)};
}

class MonkeyProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running side by side out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("gloam-monkey-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier failed run may have left a directory of this name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // A failed test keeps its files for inspection.
        if (!HasFailure()) fs::remove_all(dir_);
    }
    // A data directory holding the veteran's save with one key changed.
    fs::path dataWith(const std::string& name, const std::string& key, const std::string& value) {
        engine::SettingsStore::Values v;
        EXPECT_TRUE(engine::SettingsStore::parse(readAll(GLOAM_VETERAN_SAVE), v));
        // The value carries its type tag, as in i:-5, because it goes into the record as it
        // stands.
        v[key] = value;
        fs::path data = dir_ / name;
        fs::create_directories(data);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program starts.
        std::ofstream(data / "settings.dat") << engine::SettingsStore::serialize(v);
        return data;
    }
    fs::path dir_;
};

TEST_F(MonkeyProgramTest, AFailureWritesAReplayThatStopsAtTheSameEvent) {
    // A save with negative coins fails the first check.
    fs::path data = dataWith("data", "TotalCoins", "i:-5");
    ProgramRun r = runProgram("--headless --monkey 3 --events 500 --clock 1700000000 --data-dir " +
                           data.string() + " --out " + dir_.string(),
                       dir_);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("FAILED at seed 3 event 1 (event 1 of the replay): coins negative: -5"),
              std::string::npos)
        << r.out;
    fs::path failure = dir_ / "monkey-3";
    ASSERT_TRUE(fs::exists(failure / "replay.script"));
    ASSERT_TRUE(fs::exists(failure / "data" / "settings.dat"));
    // The failure directory must hold the save that the replay starts from, still with the bad
    // coins.
    EXPECT_NE(readAll(failure / "data" / "settings.dat").find("TotalCoins=i:-5"), std::string::npos);

    // The replay runs on a copy, which leaves the data stored with the failure as it was.
    fs::copy(failure / "data", dir_ / "replay-data");
    ProgramRun replay = runProgram("--headless --clock 1700000000 --data-dir " +
                                (dir_ / "replay-data").string() + " --check --script " +
                                (failure / "replay.script").string(),
                            dir_);
    EXPECT_EQ(replay.code, 1) << replay.out;
    EXPECT_NE(replay.out.find("check: FAILED at event 1 (script line 5): coins negative: -5"),
              std::string::npos)
        << replay.out;
}

TEST_F(MonkeyProgramTest, TheSeedDecidesTheWholeRun) {
    std::string saves[2];
    for (int i = 0; i < 2; ++i) {
        // Each run gets its own directory with an identical save; a shared one would start the
        // second run from the first one's result.
        fs::path data = dataWith("data" + std::to_string(i), "Life", "i:10");
        ProgramRun r = runProgram("--headless --monkey 8 --events 3000 --clock 1700000000 --data-dir " +
                               data.string(),
                           dir_);
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("monkey: seed 8, 3000 events"), std::string::npos) << r.out;
        saves[i] = readAll(data / "settings.dat");
    }
    // Equal byte for byte after 3000 events. The fixed clock matters too, since real time would
    // differ between the runs.
    EXPECT_EQ(saves[0], saves[1]);
}

TEST(MonkeyOptionsTest, FlagsGoTogetherOnlyAsTheyShould) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // "" = accepted
    } cases[] = {
        {{"--headless", "--monkey", "4", "--events", "10"}, ""},
        {{"--headless", "--bot-rounds", "3"}, ""},
        {{"--headless", "--script", "s", "--check"}, ""},
        {{"--monkey", "4"}, "--monkey needs --headless"},
        {{"--headless", "--monkey", "x"}, "--monkey needs a whole number, not 'x'"},
        {{"--headless", "--monkey", "1", "--script", "s"},
         "--script, --monkey and --bot-rounds do not go together"},
        {{"--headless", "--bot-rounds", "0"}, "--bot-rounds needs at least 1"},
        {{"--headless", "--monkey", "1", "--check"}, "--check needs --script FILE"},
    };
    for (const Case& c : cases) {
        // The program name takes the first slot, as in main().
        std::vector<const char*> argv = {"gloamhollow"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        app::Options o;
        std::string error;
        bool ok = app::parseOptions(int(argv.size()), argv.data(), o, error);
        // The second argument labels a failure, so every row needs at least two.
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.args[1];
        // Compares the full text, and an accepted row must leave the error empty.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
