// Bad files met by the whole program. Each case breaks one file of a copy of
// the asset pack or of the data directory, runs the game headless from
// launch into a round, and expects the run to carry on to its end with the
// fault named by one log line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/store/store.h"

// Judges the real game program from outside, as a child process seen through its exit status, its
// log file and a JSON dump of its state. Each test gets a private tree under /tmp, and the tree is
// the only link between the steps: SetUp fills it, apply() breaks one file, run() launches the
// program on it and gathers an Outcome. The break therefore has to come before run(). The table
// kCases pairs each Fault with the log text it must cause, and one plain test runs the unbroken
// tree as the control.
extern char** environ;

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

const fs::path kPack = GLOAM_TEST_ASSET_DIR;
const fs::path kProgram = fs::path(GLOAM_TEST_BINARY_DIR) / "gloamhollow";
// A real font outside the pack, so that an alias escaping the pack would
// find something to load.
const fs::path kOutsideFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A missing file reads as an empty string, so a run that never wrote its log or dump fails the
// checks on their text.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The old name goes first because pack files are symlinks: writing through one would change the
// built pack that every other test shares.
void writeAll(const fs::path& p, const std::string& data) {
    fs::remove(p);
    std::ofstream(p, std::ios::binary) << data;
}

// Counts lines, not hits: a line that holds the part twice still adds one.
int countLines(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

// A saved record from an earlier session: 777 coins, level 4.
std::string savedRecord() {
    SettingsStore::Values v;
    for (const char* k : {"GameRounds", "HighScore", "TotalStar", "CurrentLevelStarCount", "GoldBricks",
                          "isTimeAdded", "CountLaneClear", "CountTimerUsed", "CountStarUsed",
                          "CountSplashUsed"})
        v[k] = "i:3";
    v["CurrentLevel"] = "i:4";
    v["TotalCoins"] = "i:777";
    v["Life"] = "i:10";
    // Lies 10000 seconds before the 1700000000 that run() passes as the clock.
    v["StartTime"] = "i:1699990000";
    for (const char* k : {"InfiniteLife", "TimerBonus", "SplashBonus", "StarBonus", "DestroyerBonus"})
        v[k] = "b:0";
    return SettingsStore::serialize(v);
}

std::string hugeRecord() {
    std::string s = savedRecord();
    // One byte over 1 MiB, 1048577 in all. The front is still the whole valid record, so only the
    // padding can get it refused.
    s.resize((1 << 20) + 1, '#');
    return s;
}

// One fault: a file of the pack or the data directory removed, replaced
// or edited (the first `from` after `anchor` becomes `to`).
struct Fault {
    enum Where { Pack, Data } where;
    enum What { Remove, Replace, Edit } what;
    const char* file;
    // Replace reads content; Edit reads from, to and anchor; Remove reads none. The table fills
    // these in order, so an Edit row passes "" for content to reach the others.
    std::string content, from, to, anchor;
};

struct Case {
    const char* name;
    Fault fault;
    std::string line;  // part of the one log line that names the fault
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Where the packer puts a frame changes with the art: edit one frame found by name.
const std::string kFbButton = "<key>Fb_btn.png</key>";

// Built during static initialization, so kOutsideFont and kFbButton must stay above it in this
// file. Binary contents with zero bytes need the explicit length, or the string would end at the
// first zero. The rect edits work on text of the form {{x,y},{w,h}}: an x of 12 becomes 900012,
// and a w of 40 becomes -40.
const Case kCases[] = {
    {"settings_truncated", {Fault::Data, Fault::Replace, "settings.dat", savedRecord().substr(0, 150)},
     "store: unreadable settings file"},
    {"settings_empty", {Fault::Data, Fault::Replace, "settings.dat", ""}, "store: unreadable settings file"},
    {"settings_binary",
     {Fault::Data, Fault::Replace, "settings.dat", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0", 19)},
     "store: unreadable settings file"},
    {"settings_huge", {Fault::Data, Fault::Replace, "settings.dat", hugeRecord()},
     "store: unreadable settings file"},
    {"plist_wrong_type",
     {Fault::Pack, Fault::Edit, "menu.plist", "", "<key>rotated</key>\n            <false/>",
      "<key>rotated</key>\n            <string>no</string>"},
     "asset: sprite sheet 'menu.plist' skips frame 'Fb_btn.png': a value of the wrong type"},
    {"plist_missing_key",
     {Fault::Pack, Fault::Edit, "menu.plist", "", "<key>frame</key>", "<key>framing</key>", kFbButton},
     "asset: sprite sheet 'menu.plist' skips frame 'Fb_btn.png': no frame rect"},
    {"plist_negative_size",
     {Fault::Pack, Fault::Edit, "menu.plist", "", "},{", "},{-", kFbButton},
     "asset: sprite sheet 'menu.plist' skips frame 'Fb_btn.png': a negative size"},
    {"plist_rect_outside",
     {Fault::Pack, Fault::Edit, "menu.plist", "", "<string>{{", "<string>{{9000", kFbButton},
     "asset: sprite sheet 'menu.plist' skips frame 'Fb_btn.png': outside its texture"},
    {"plist_truncated", {Fault::Pack, Fault::Edit, "In_Game.plist", "", "</plist>", ""},
     "asset: bad sprite sheet 'In_Game.plist'"},
    {"image_missing", {Fault::Pack, Fault::Remove, "logo-screen.png"}, "asset: missing image 'logo-screen.png'"},
    {"image_undecodable", {Fault::Pack, Fault::Replace, "ingame_bg.png", "\x89PNG\r\n\x1a\nnot really"},
     "asset: cannot decode image 'ingame_bg.png'"},
    {"font_missing", {Fault::Pack, Fault::Remove, "fonts/DejaVuSans-Bold.ttf"},
     "asset: missing font 'tahomabd.ttf'"},
    {"font_undecodable", {Fault::Pack, Fault::Replace, "fonts/DejaVuSans-Bold.ttf", std::string("\0\1\0\0 not a font", 16)},
     "asset: cannot open font 'tahomabd.ttf'"},
    {"alias_parent_dir",
     {Fault::Pack, Fault::Edit, "aliases.txt", "", "tahomabd.ttf = fonts/DejaVuSans-Bold.ttf",
      "tahomabd.ttf = ../outside.ttf"},
     "asset: refused name '../outside.ttf' outside the asset root"},
    {"alias_absolute",
     {Fault::Pack, Fault::Edit, "aliases.txt", "", "tahomabd.ttf = fonts/DejaVuSans-Bold.ttf",
      "tahomabd.ttf = " + kOutsideFont.string()},
     "asset: refused name '" + kOutsideFont.string() + "' outside the asset root"},
};

struct Outcome {
    // The raw wait status, where 0 means a normal exit with code 0. It starts at -1 so that a
    // program that could not be spawned does not pass for a good run.
    int status = -1;
    std::string log, output, dump;
};

class BadFiles : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Must be a writable array, as mkdtemp puts the chosen name over the X's.
        char tmpl[] = "/tmp/gloam-badfiles-XXXXXX";
        base_ = mkdtemp(tmpl);
        pack_ = base_ / "pack";
        data_ = base_ / "data";
        fs::create_directories(data_);
        fs::create_directories(pack_);
        // Sits beside the pack, exactly where '../outside.ttf' leads from pack_.
        fs::create_symlink(kOutsideFont, base_ / "outside.ttf");
        linkPack();
        writeAll(data_ / "settings.dat", savedRecord());
    }
    void TearDown() override { fs::remove_all(base_); }

    // The pack as links to the built one, so a case can break one file.
    void linkPack() {
        // A directory is visited before its contents, so the parent of each link already exists.
        for (const auto& e : fs::recursive_directory_iterator(kPack)) {
            fs::path to = pack_ / fs::relative(e.path(), kPack);
            if (e.is_directory()) fs::create_directories(to);
            else fs::create_symlink(e.path(), to);
        }
    }

    void apply(const Fault& f) {
        fs::path p = (f.where == Fault::Pack ? pack_ : data_) / f.file;
        // This and the two text searches below stop a case that no longer fits the pack; otherwise
        // the game would run on unbroken files.
        ASSERT_TRUE(fs::exists(p)) << p;
        if (f.what == Fault::Remove) {
            fs::remove(p);
        } else if (f.what == Fault::Replace) {
            writeAll(p, f.content);
        } else {
            std::string text = readAll(p);
            // With an anchor the search starts at that frame's entry; from 0 it would hit
            // whichever frame comes first in the sheet.
            size_t after = f.anchor.empty() ? 0 : text.find(f.anchor);
            ASSERT_NE(after, std::string::npos) << f.file << " has no '" << f.anchor << "'";
            size_t at = text.find(f.from, after);
            ASSERT_NE(at, std::string::npos) << f.file << " has no '" << f.from << "'";
            writeAll(p, text.replace(at, f.from.size(), f.to));
        }
    }

    // Launch, the menu, Play, the instructions' skip, two seconds of the round.
    Outcome run() {
        fs::path script = base_ / "run.script", dump = base_ / "dump.json", out = base_ / "out.txt";
        // The dump must come before quit. The waits add up to 7 seconds of game time.
        writeAll(script, "wait 3.5\ntap 250 413\nwait 1.5\ntap 240 108.5\nwait 2\ndump " + dump.string() +
                             "\nquit\n");
        // These strings own the bytes that argv points into, so they have to outlive the spawn
        // call.
        std::string args[] = {kProgram.string(), "--headless", "--clock", "1700000000", "--data-dir",
                              data_.string(), "--assets", pack_.string(), "--script", script.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Order matters: stdout goes to the file first, then stderr is made a copy of it, so both
        // end up in out.txt.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        Outcome r;
        pid_t pid;
        // posix_spawn returns 0 on success. Waiting for the exit before reading means the three
        // files are complete.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &r.status, 0);
        posix_spawn_file_actions_destroy(&actions);
        r.log = readAll(data_ / "gloamhollow.log");
        r.output = readAll(out);
        r.dump = readAll(dump);
        return r;
    }

    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(data_))
            if (e.path().filename().string().rfind("settings.dat.bad-", 0) == 0) out.push_back(e.path());
        return out;
    }

    fs::path base_, pack_, data_;
};

// The game reached its round: the run went on past the fault.
void expectRoundPlayed(const Outcome& r) {
    ASSERT_EQ(r.status, 0) << r.output << r.log;
    EXPECT_NE(r.dump.find("\"class\": \"InGameMainLayer\""), std::string::npos) << r.output;
    // 56 is a full board, 8 rows of 7 tiles.
    EXPECT_NE(r.dump.find("\"tilesLanded\": 56"), std::string::npos);
}

TEST_F(BadFiles, AGoodPackAndRecordLogNoFault) {
    Outcome r = run();
    expectRoundPlayed(r);
    // The control for the cases below: with no log line from these sources on a good tree, the one
    // line counted there comes from the fault.
    for (const char* part : {"asset:", "store:", "audio:"}) EXPECT_EQ(countLines(r.log, part), 0) << r.log;
    EXPECT_NE(r.dump.find("\"global_TotalCoins\": 777"), std::string::npos) << "the saved record was read";
}

TEST_P(BadFiles, OneLineNamesTheFaultAndTheGameGoesOn) {
    const Case& c = GetParam();
    apply(c.fault);
    const std::string bytes = c.fault.what == Fault::Replace ? c.fault.content : "";
    Outcome r = run();
    expectRoundPlayed(r);
    // Exactly one: 0 would be a silent fault, 2 a repeated report.
    EXPECT_EQ(countLines(r.log, c.line), 1) << r.log;
    if (c.fault.where != Fault::Data) return;
    // First-run values, the bad file kept byte for byte, a fresh record saved.
    EXPECT_NE(r.dump.find("\"global_TotalCoins\": 0,"), std::string::npos);
    // The comma closes the number, so a level of 10 does not match. The saved record held level 4
    // and 777 coins, so these values cannot have come from it.
    EXPECT_NE(r.dump.find("\"global_CurrentLevel\": 1,"), std::string::npos);
    auto aside = asideFiles();
    // Stops here on a wrong count, since aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), bytes);
    EXPECT_NE(r.log.find("set aside as '" + aside[0].string() + "'"), std::string::npos);
    SettingsStore::Values values;
    EXPECT_TRUE(SettingsStore::parse(readAll(data_ / "settings.dat"), values));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
