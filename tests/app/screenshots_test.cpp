// F12's screenshots: the Pictures folder as xdg-user-dirs names it, names
// with the time, and never a file replaced.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "app/screenshots.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a home folder of its own and a known environment. SetUp records HOME,
// XDG_CONFIG_HOME and TZ through keep before it changes them, and TearDown puts them back, because
// the environment belongs to the whole process and would leak into later tests.
class ScreenshotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart; the folder is still emptied
        // first, since an interrupted run may have left one under a reused id.
        dir_ = fs::temp_directory_path() / ("gloam-shots-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home/.config");
        keep("HOME");
        keep("XDG_CONFIG_HOME");
        keep("TZ");
        setenv("HOME", (dir_ / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        // A variable that was unset is removed again rather than set to "", which getenv would
        // report differently.
        for (auto& [name, value] : saved_)
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        tzset();
        fs::remove_all(dir_);
    }
    void keep(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        // The text is copied because a later setenv may invalidate getenv's pointer, and null is
        // replaced by "" because a std::string can't be built from it.
        saved_[name] = {v != nullptr, v ? v : ""};
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // picturesDir reads it.
    void userDirs(const std::string& text) { std::ofstream(dir_ / "home/.config/user-dirs.dirs") << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST_F(ScreenshotsTest, PicturesFolderFollowsUserDirs) {
    std::string home = (dir_ / "home").string();
    struct Case {
        const char* file;   // user-dirs.dirs, or null for none
        std::string want;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
        {"# comment\n  XDG_PICTURES_DIR=\"" "/tmp/gloam-abs-pictures\"\n", "/tmp/gloam-abs-pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},          // turned off: the home folder
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", ""},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        // Without this the last case, which writes no file, would still find the previous case's.
        fs::remove(dir_ / "home/.config/user-dirs.dirs");
        if (c.file) userDirs(c.file);
        EXPECT_EQ(app::picturesDir(), c.want) << (c.file ? c.file : "(no file)");
        if (!c.want.empty()) {
            EXPECT_TRUE(fs::is_directory(c.want)) << "created when missing";
        }
    }
    // This folder lies outside dir_, so TearDown would not remove it.
    fs::remove_all("/tmp/gloam-abs-pictures");
    // XDG_CONFIG_HOME moves the file.
    fs::create_directories(dir_ / "conf");
    std::ofstream(dir_ / "conf/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Elsewhere\"\n";
    // The loop ended with no file under home/.config, so "Elsewhere" can come only from conf;
    // $HOME in it still expands to the test's home.
    setenv("XDG_CONFIG_HOME", (dir_ / "conf").c_str(), 1);
    EXPECT_EQ(app::picturesDir(), home + "/Elsewhere");
}

TEST_F(ScreenshotsTest, NamesCarryTheTimeAndNeverReplaceAFile) {
    const std::time_t when = 1798160523;   // 2026-12-25 01:02:03 UTC
    EXPECT_EQ(app::screenshotName(when, 1), "Gloamhollow 2026-12-25 01-02-03.png");
    EXPECT_EQ(app::screenshotName(when, 3), "Gloamhollow 2026-12-25 01-02-03 (3).png");
    fs::path out = dir_ / "out";
    fs::create_directories(out);
    std::vector<std::string> paths;
    // All three saves share one second, so the name alone clashes and the second and third need a
    // number.
    for (int i = 0; i < 3; ++i)
        paths.push_back(app::saveNewScreenshot(out.string(), when, [i](const std::string& p) {
            std::ofstream(p) << "picture " << i;
            return true;
        }));
    EXPECT_EQ(paths[0], (out / "Gloamhollow 2026-12-25 01-02-03.png").string());
    EXPECT_EQ(paths[1], (out / "Gloamhollow 2026-12-25 01-02-03 (2).png").string());
    EXPECT_EQ(paths[2], (out / "Gloamhollow 2026-12-25 01-02-03 (3).png").string());
    // Matching contents show that later saves left the earlier pictures alone, which the returned
    // paths can't prove.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read(paths[i]), "picture " + std::to_string(i));
    // A failed write leaves nothing behind, not even the temporary file.
    EXPECT_EQ(app::saveNewScreenshot(out.string(), when + 1, [](const std::string& p) {
                  // Some bytes are written before the failure is reported, so there is something
                  // to clean up.
                  std::ofstream(p) << "half";
                  return false;
              }),
              "");
    // Counting entries catches a leftover under whatever name it has.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
}

}  // namespace
