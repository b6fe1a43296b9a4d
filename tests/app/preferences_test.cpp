// The desktop program's preferences: volumes and the window's place survive
// a restart, a bad file gives the defaults, and the first window fits.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "app/preferences.h"
#include "app/window.h"
#include "engine/engine.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory for preferences.dat and collects log lines. Tests play a
// restart by building a second Preferences on the same directory.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gloam-prefs-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override {
        // The sink captured this fixture, so it must not stay installed after the fixture is gone.
        engine::setLogSink(previous_);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::vector<std::string> logs_;
    engine::LogSink previous_;
};

TEST_F(PreferencesTest, VolumesSetByTheGameComeBackAtTheNextLaunch) {
    {
        // The first launch. The block ends before the second pair is made, so the volumes below
        // can come only from the file.
        auto prefs = std::make_shared<app::Preferences>(dir_.string());
        auto audio = app::rememberVolumes(std::make_unique<engine::RecordingAudio>(), prefs);
        EXPECT_EQ(audio->backgroundMusicVolume(), 1.0f) << "never saved: the game's own default";
        EXPECT_EQ(audio->effectsVolume(), 1.0f);
        // What the settings sliders set: whole percentages.
        audio->setBackgroundMusicVolume(29 / 100.0f);
        // Silence has to be told apart from a volume never saved, which reads as 1.
        audio->setEffectsVolume(0.0f);
        prefs->sync();
    }
    auto prefs = std::make_shared<app::Preferences>(dir_.string());
    auto audio = app::rememberVolumes(std::make_unique<engine::RecordingAudio>(), prefs);
    // Compared exactly: a volume that came back as 28 percent through rounding down would fail.
    EXPECT_EQ(audio->backgroundMusicVolume(), 29 / 100.0f);
    EXPECT_EQ(audio->effectsVolume(), 0.0f);
    EXPECT_FALSE(fs::exists(dir_ / "settings.dat")) << "the player record is not touched";
}

TEST_F(PreferencesTest, WindowPlaceAndFullscreenComeBack) {
    {
        app::Preferences prefs(dir_.string());
        EXPECT_FALSE(prefs.window().known);
        prefs.setWindow({true, 40, 30, 600, 900, false});
        // Fullscreen keeps the last plain window's place.
        app::WindowPlace full = prefs.window();
        full.fullscreen = true;
        prefs.setWindow(full);
        prefs.sync();
    }
    app::WindowPlace p = app::Preferences(dir_.string()).window();
    EXPECT_TRUE(p.known);
    // Packs two numbers into one check: 40 * 1000 + 30 is 40030, and below 600 * 10000 + 900 is
    // 6000900.
    EXPECT_EQ(p.x * 1000 + p.y, 40030);
    EXPECT_EQ(p.width * 10000 + p.height, 6000900);
    EXPECT_TRUE(p.fullscreen);
}

TEST_F(PreferencesTest, ABadFileGivesTheDefaultsAndOneLogLine) {
    std::ofstream(dir_ / "preferences.dat") << "gloamhollow-settings 1\nMusicVolume=i:2";
    app::Preferences prefs(dir_.string());
    // Had the entry been accepted, a music volume of 2 percent would read as 0.02 and not as the
    // default.
    EXPECT_EQ(prefs.musicVolume(), 1.0f);
    EXPECT_FALSE(prefs.window().known);
    // Must hold before logs_[0] is read.
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("preferences.dat"), std::string::npos) << logs_[0];
}

TEST_F(PreferencesTest, OutOfRangeValuesAreClamped) {
    // Writes through the store itself, because the point is what Preferences does with values
    // already in the file.
    engine::SettingsStore store((dir_ / "preferences.dat").string(), engine::SettingsStore::Writer::Inline);
    store.setInt("MusicVolume", 5000);
    store.setInt("EffectsVolume", -3);
    // The values have to be on disk before Preferences opens the same file.
    store.flush();
    app::Preferences prefs(dir_.string());
    EXPECT_EQ(prefs.musicVolume(), 1.0f);
    EXPECT_EQ(prefs.effectsVolume(), 0.0f);
}

// A size never saved shrinks in proportion: 600 of 800 points high is 0.75, so 480 becomes 360. A
// saved size is cut side by side instead, so 2000x1200 becomes 1024x600 and not 1000x600. A window
// over the edge moves only as far as it must: 1280 - 480 gives x 800, and 1000 - 800 gives y 200.
TEST(FirstWindowPlace, FitsTheUsableArea) {
    const SDL_Rect screen{0, 0, 1280, 1000};
    const SDL_Rect small{0, 0, 1024, 600};
    const SDL_Rect two[2] = {{0, 0, 1280, 1000}, {1280, 0, 1920, 1080}};
    // SDL's marker for a centred window, which stands in x and y in place of a real coordinate.
    const int C = int(SDL_WINDOWPOS_CENTERED);
    struct Case {
        const char* what;
        app::WindowPlace saved;
        const SDL_Rect* usable;
        int displays;
        app::WindowPlace want;
    } cases[] = {
        {"never saved: the design size, centred", {}, &screen, 1, {true, C, C, 480, 800}},
        {"never saved, short screen: shrunk keeping its shape", {}, &small, 1, {true, C, C, 360, 600}},
        {"saved and on screen", {true, 100, 50, 600, 900}, &screen, 1, {true, 100, 50, 600, 900}},
        {"saved too large: cut to the screen", {true, 10, 0, 2000, 1200}, &small, 1, {true, C, C, 1024, 600}},
        {"saved on the second display", {true, 1500, 100, 500, 800}, two, 2, {true, 1500, 100, 500, 800}},
        {"saved on a display that is gone", {true, 1500, 100, 500, 800}, two, 1, {true, C, C, 500, 800}},
        {"hanging over the edge: pulled in", {true, 1000, 400, 480, 800}, &screen, 1, {true, 800, 200, 480, 800}},
        {"no display information", {}, nullptr, 0, {true, C, C, 480, 800}},
    };
    // Only position and size are compared; the known flag in `want` is there to fill the struct.
    for (const Case& c : cases) {
        app::WindowPlace p = app::firstPlace(c.saved, 480, 800, c.usable, c.displays);
        EXPECT_EQ(p.x, c.want.x) << c.what;
        EXPECT_EQ(p.y, c.want.y) << c.what;
        EXPECT_EQ(p.width, c.want.width) << c.what;
        EXPECT_EQ(p.height, c.want.height) << c.what;
    }
}

}  // namespace
