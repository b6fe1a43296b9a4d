// The real gloamhollow binary: flags, exit codes, the data directory, no
// display, and that a script run twice gives the same dump.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
// Declared by hand because POSIX leaves this to the program; run() copies the environment from it.
extern char** environ;

namespace {

// The code stays -1 when the program could not be started, and is also -1 when a signal ended it,
// so a crash matches none of the exit codes expected below.
struct Result {
    int code = -1;
    std::string out, err;
};

// A file that is missing reads as an empty string, not as an error, so a comparison of two files
// needs its own check that something was there.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the built program as a child process in a fresh directory and hands back its exit code and
// both output streams. Tests then look at the files it left in dir_.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gloam-prog-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        assets_ = GLOAM_TEST_ASSET_DIR;
        // Without the assets an empty directory takes their place, so the program still gets a
        // path that exists.
        if (!fs::is_directory(assets_)) {
            assets_ = (dir_ / "assets").string();
            fs::create_directories(assets_);
        }
    }
    void TearDown() override {
        // After a failure the directory stays, with the captured output and the dumps in it.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Runs the program in dir_ with `env` changes ("" removes a variable).
    Result run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        std::string exe = std::string(GLOAM_TEST_BINARY_DIR) + "/gloamhollow";
        args.insert(args.begin(), exe);
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            // A variable named in `env` is left out here even if it is to be set again, so the
            // child never sees two values for one name.
            if (!env.count(kv.substr(0, kv.find('=')))) envs.push_back(kv);
        }
        for (auto& [k, v] : env)
            if (!v.empty()) envs.push_back(k + "=" + v);
        // These pointers lead into the strings of args and envs, so neither vector may change
        // before the spawn. Both arrays end in a null pointer, as posix_spawn requires.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string out = (dir_ / "stdout.txt").string(), err = (dir_ / "stderr.txt").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Descriptors 1 and 2 are the child's stdout and stderr. O_TRUNC matters because several
        // runs in one test share these files.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program writes dumps relative to its working directory.
        std::string cwd = fs::current_path().string();
        // The child inherits the working directory. It belongs to the whole test process, so it is
        // put back right after the spawn. The program's path is looked up from dir_, so
        // GLOAM_TEST_BINARY_DIR has to be absolute.
        fs::current_path(dir_);
        pid_t pid;
        int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
        fs::current_path(cwd);
        posix_spawn_file_actions_destroy(&fa);
        Result r;
        // With no child there is no pid to wait for, and the output files may not exist.
        if (rc != 0) return r;
        int status = 0;
        // The output is read only after the child has ended, when it is complete.
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }
    // Runs a script with the clock fixed at 1700000000, so time is the same in every run. Each
    // call overwrites s.txt, and the caller picks the data directory, which decides whether a run
    // starts from an earlier save.
    Result headless(const std::string& script, const std::string& dataDir,
                    std::vector<std::string> extra = {}) {
        std::ofstream(dir_ / "s.txt") << script;
        std::vector<std::string> args = {"--headless", "--data-dir", dataDir, "--clock",
                                         "1700000000", "--assets", assets_, "--script",
                                         (dir_ / "s.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    fs::path dir_;
    std::string assets_;
};

}  // namespace

TEST_F(ProgramTest, HelpVersionAndBadFlags) {
    Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--data-dir DIR"), std::string::npos);
    Result version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("gloamhollow ") + GLOAM_VERSION + "\n");

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The script and recording names are of files that do not exist, so these messages have to
    // come from checking the flags, before any file is opened.
    const Case bad[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--clock", "soon", "--headless", "--script", "x"}, "--clock needs seconds"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--script", "x"}, "--script needs --headless"},
        {{"--tall=yes"}, "--tall takes no value"},
        {{"--headless", "--script", "x", "--record", "y"}, "--record works with a window only"},
    };
    for (const Case& c : bad) {
        Result r = run(c.args);
        // 2 is the exit code for a wrong command line or script; a missing display gives 1.
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

TEST_F(ProgramTest, WithoutADisplayTheWindowSaysHowToRunHeadless) {
    // The empty values remove both variables, so the child finds neither an X11 nor a Wayland
    // display even when the tests run on a desktop.
    Result r = run({"--data-dir", (dir_ / "data").string(), "--assets", assets_},
                   {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless --script"), std::string::npos) << r.err;
}

// The window program (here without a display, so it stops after making its
// data directory) keeps the player's data where XDG says, created private.
TEST_F(ProgramTest, DataDirectoryFollowsXdgAndIgnoresARelativeOne) {
    std::vector<std::string> args = {"--assets", assets_};
    fs::path home = dir_ / "home", xdg = dir_ / "xdg";
    // HOME is the same in both runs and only XDG_DATA_HOME varies, so a change of directory can
    // come only from that value.
    auto window = [&](const std::string& xdgValue) {
        return run(args, {{"HOME", home.string()}, {"XDG_DATA_HOME", xdgValue},
                          {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    };
    EXPECT_EQ(window(xdg.string()).code, 1);
    EXPECT_TRUE(fs::exists(xdg / "gloamhollow" / "gloamhollow.log"));
    // A relative value counts as unset, so the data goes to .local/share under HOME, and nothing
    // named "relative" appears in the working directory.
    EXPECT_EQ(window("relative/dir").code, 1);
    EXPECT_TRUE(fs::exists(home / ".local/share/gloamhollow/gloamhollow.log"));
    EXPECT_FALSE(fs::exists(dir_ / "relative"));
    // None of these existed before the runs, home included, so each one's permissions are those
    // the program created it with.
    for (fs::path made : {xdg, xdg / "gloamhollow", home, home / ".local", home / ".local/share",
                          home / ".local/share/gloamhollow"})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
}

// Scripts, random play and the soak bot without --data-dir work in a
// temporary directory of their own and remove it.
TEST_F(ProgramTest, AHeadlessRunNeverTouchesThePlayersSave) {
    // Plain text in the place of a real save: the program has no reason to write these words, so
    // any write to the file shows.
    fs::path home = dir_ / "home", save = home / ".local/share/gloamhollow/settings.dat";
    fs::create_directories(save.parent_path());
    std::ofstream(save) << "the player's save";
    fs::create_directories(dir_ / "tmp");
    std::ofstream(dir_ / "s.txt") << "wait 3.5\ntap 240 413\nwait 1\ndump dump.json\n";
    // With XDG_DATA_HOME removed, the usual data directory is the very one holding the save.
    // TMPDIR points into dir_ so that anything left behind can be found.
    std::map<std::string, std::string> env = {
        {"HOME", home.string()}, {"XDG_DATA_HOME", ""}, {"TMPDIR", (dir_ / "tmp").string()}};
    const std::vector<std::string> runs[] = {
        {"--headless", "--script", (dir_ / "s.txt").string()},
        {"--headless", "--monkey", "3", "--events", "300"},
        {"--headless", "--bot-rounds", "1"},
    };
    for (const auto& mode : runs) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--assets", assets_, "--clock", "1700000000"});
        Result r = run(args, env);
        EXPECT_EQ(r.code, 0) << mode[1] << ": " << r.err;
        EXPECT_EQ(readAll(save), "the player's save") << mode[1];
        // The single entry is settings.dat itself, so no log or temporary file was put beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(save.parent_path()), {}), 1) << mode[1];
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << mode[1];
    }
    // Only the script run asks for a dump, and it lands in the working directory, not in the
    // temporary one that is removed.
    EXPECT_NE(readAll(dir_ / "dump.json").find("\"record\""), std::string::npos);
}

TEST_F(ProgramTest, ABadScriptLineStopsWithItsLineNumber) {
    Result r = headless("wait 1\n# fine\nwait soon\ndump d.json\n", (dir_ / "data").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "script:3: bad number 'soon'\n");
    EXPECT_FALSE(fs::exists(dir_ / "d.json"));
    Result missing = run({"--headless", "--assets", assets_, "--data-dir", (dir_ / "data").string(),
                          "--script", (dir_ / "nope.txt").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos);
}

TEST_F(ProgramTest, TheSameScriptTwiceGivesTheSameDump) {
    const std::string script =
        "wait 3.5\n"
        "tap 240 413\n"
        "wait 1\n"
        "drag 57 132 119 132 181 132\n"
        "back\n"
        "wait 0.5\n"
        "background\n"
        "wait 30\n"
        "foreground\n"
        "wait 2\n"
        "dump dump.json\n"
        "shot shot.png\n";
    // Each run gets its own data directory; sharing one would start the second run from the first
    // one's save and change the dump.
    Result a = headless(script, (dir_ / "a").string());
    ASSERT_EQ(a.code, 0) << a.err;
    std::string first = readAll(dir_ / "dump.json");
    // The second run writes the same file names, so the first picture is moved aside and the first
    // dump is already in memory.
    fs::rename(dir_ / "shot.png", dir_ / "first.png");
    Result b = headless(script, (dir_ / "b").string());
    ASSERT_EQ(b.code, 0) << b.err;
    std::string second = readAll(dir_ / "dump.json");
    // Without this, two missing dumps would read as two empty strings and pass as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(readAll(dir_ / "first.png"), readAll(dir_ / "shot.png"));
}

// With a data directory that takes no save (its temporary file blocked, as
// a full disk would), the game plays on with the record in memory and says
// so once on stderr, however many saves fail.
TEST_F(ProgramTest, ASaveThatFailsIsSaidOnceAndPlayGoesOn) {
    fs::path data = dir_ / "data";
    // A directory under the temporary file's name cannot be opened for writing, not even by root,
    // for whom removed write permission would not be enough.
    fs::create_directories(data / "settings.dat.tmp");
    Result r = headless(
        "wait 3.5\n"
        "tap 240 413\n"
        "wait 1\n"
        "dump dump.json\n",
        data.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string said = "cannot save the game to " + (data / "settings.dat").string();
    size_t first = r.err.find(said);
    ASSERT_NE(first, std::string::npos) << r.err;
    // Searching from one past the first match finds any repeat.
    EXPECT_EQ(r.err.find(said, first + 1), std::string::npos) << "said more than once:\n" << r.err;
    EXPECT_FALSE(fs::exists(data / "settings.dat"));
    // The round started and spent a life, kept in memory.
    std::string dump = readAll(dir_ / "dump.json");
    // The dump comes from memory, since no save reached the disk. On failure only its first 400
    // characters are printed.
    EXPECT_NE(dump.find("\"global_Life\": 9"), std::string::npos) << dump.substr(0, 400);
    EXPECT_NE(dump.find("InGameMainLayer"), std::string::npos);
}
