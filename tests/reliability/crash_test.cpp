// Crash-safe saves: a running game that saves its record again and again is
// killed with SIGKILL at random moments, and after every kill the settings
// file must read back as one whole record, the last one known to be on disk
// or a later one, never a mix, never empty or torn.
//
// GLOAM_CRASH_KILLS sets the number of kills (default 1000), GLOAM_CRASH_SEED
// the seed of the kill moments (printed on failure).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/store/store.h"

extern char** environ;

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

const char* const kNumberKeys[] = {
    "GameRounds", "CurrentLevel", "HighScore", "TotalStar", "CurrentLevelStarCount", "TotalCoins",
    "GoldBricks", "Life", "StartTime", "isTimeAdded", "CountLaneClear", "CountTimerUsed",
    "CountStarUsed", "CountSplashUsed"};
const char* const kFlagKeys[] = {"InfiniteLife", "TimerBonus", "SplashBonus", "StarBonus",
                                 "DestroyerBonus"};
// The record the first launch carries on from.
constexpr int kFirstRecord = 1000;
// A kill lands this long (microseconds, uniform) after the saves started.
constexpr int kMaxKillDelayUs = 4000;

// Record n as the saver writes it: every number n, every flag n's parity.
SettingsStore::Values record(int n) {
    SettingsStore::Values v;
    for (const char* k : kNumberKeys) v[k] = "i:" + std::to_string(n);
    for (const char* k : kFlagKeys) v[k] = n % 2 ? "b:1" : "b:0";
    return v;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long envOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One run of the saver: its pid and the read end of its stdout.
struct Saver {
    pid_t pid = -1;
    int out = -1;
    std::string pending;
    int lastSynced = 0;

    // Takes the "synced N" lines in what was read; false at end of file.
    bool readSome(int timeoutMs) {
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return true;
        char buf[4096];
        ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) return false;
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line.rfind("synced ", 0) == 0) lastSynced = std::atoi(line.c_str() + 7);
        }
        return true;
    }
};

bool spawnSaver(const fs::path& dataDir, const fs::path& errFile, Saver& s) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string dir = dataDir.string(), assets = GLOAM_TEST_ASSET_DIR;
    char* argv[] = {const_cast<char*>(GLOAM_CRASH_SAVER), dir.data(), assets.data(), nullptr};
    int rc = posix_spawn(&s.pid, GLOAM_CRASH_SAVER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    s.out = fds[0];
    return rc == 0;
}

class CrashSafeSaves : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gloam-crash-XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(SettingsStore::writeAtomically((dir_ / "settings.dat").string(),
                                                   SettingsStore::serialize(record(kFirstRecord))));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every file in the data directory but the record and its temporary.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name != "settings.dat" && name != "settings.dat.tmp" && name != "saver.err")
                out.push_back(name);
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(CrashSafeSaves, EveryKillLeavesOneWholeRecordOldOrNew) {
    const long kills = envOr("GLOAM_CRASH_KILLS", 1000);
    // A fixed default, so that a run is the same on every machine; the seed
    // is printed so that any run can be replayed.
    const unsigned seed = static_cast<unsigned>(envOr("GLOAM_CRASH_SEED", 1));
    std::printf("GLOAM_CRASH_SEED=%u\n", seed);
    SCOPED_TRACE("GLOAM_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, kMaxKillDelayUs);

    int onDisk = kFirstRecord;
    long midWrite = 0, pastSynced = 0;
    const fs::path path = dir_ / "settings.dat", errFile = dir_ / "saver.err";
    const auto started = std::chrono::steady_clock::now();
    for (long k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        Saver s;
        ASSERT_TRUE(spawnSaver(dir_, errFile, s)) << "cannot start " << GLOAM_CRASH_SAVER;
        // The first "synced" line: the saves are running.
        bool open = true;
        for (int waited = 0; open && s.lastSynced == 0 && waited < 600; ++waited) open = s.readSome(100);
        if (s.lastSynced != 0) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(s.pid, SIGKILL);
        int status = 0;
        waitpid(s.pid, &status, 0);
        while (s.readSome(1000)) {
        }
        close(s.out);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver stopped by itself (status " << status << "):\n" << readAll(errFile);
        ASSERT_GT(s.lastSynced, onDisk) << "the saver never started saving:\n" << readAll(errFile);

        midWrite += fs::exists(dir_ / "settings.dat.tmp");
        SettingsStore::Values values;
        std::string text = readAll(path);
        ASSERT_TRUE(SettingsStore::parse(text, values)) << "torn record:\n" << text;
        int n = std::atoi(values["GameRounds"].c_str() + 2);
        ASSERT_EQ(values, record(n)) << "a mix of records:\n" << text;
        ASSERT_GE(n, s.lastSynced) << "a record known to be on disk was lost";
        ASSERT_TRUE(strayFiles().empty()) << strayFiles().front();
        pastSynced += n > s.lastSynced;
        onDisk = n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld kills in %.1f s: every record whole; %ld kills left a temporary file beside it, "
                "%ld left a record newer than the last one synced; last record %d\n",
                kills, seconds, midWrite, pastSynced, onDisk);
}

}  // namespace
