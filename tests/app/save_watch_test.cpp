// Telling the player that saving fails: once per failing spell, again after
// saves had worked.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include "app/save_watch.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;

TEST(SaveWatch, SaysOnceWhenSavingStartsToFailAndAgainAfterItRecovered) {
    char tmpl[] = "/tmp/gloam-savewatch-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::path path = dir / "settings.dat";
    std::vector<std::string> said;
    app::SaveWatch watch([&](const std::string& line) { said.push_back(line); });
    engine::SettingsStore store(path.string());
    auto save = [&] {
        store.setInt("Life", int(said.size()));
        store.flush();
        store.sync();
        return watch.check(store);
    };

    EXPECT_EQ(watch.check(store), "") << "nothing written yet";
    EXPECT_EQ(save(), "");
    fs::create_directory(path.string() + ".tmp");
    std::string shown = save();
    EXPECT_FALSE(shown.empty());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(path.string()), std::string::npos) << said[0];
    // Still failing: said already.
    EXPECT_EQ(save(), "");
    EXPECT_EQ(save(), "");
    EXPECT_EQ(watch.check(store), "");
    EXPECT_EQ(said.size(), 1u);
    // Saving works again, then fails again: a new spell, said again.
    fs::remove(path.string() + ".tmp");
    EXPECT_EQ(save(), "");
    fs::create_directory(path.string() + ".tmp");
    EXPECT_EQ(save(), shown);
    EXPECT_EQ(said.size(), 2u);
    fs::remove_all(dir);
}
