// Whole-program figures, each from a real gloamhollow process:
//
//   headless speed  bench/data/session.script (launch, menu, round,
//                   results) run headless: game seconds per CPU second
//                   (user and system time of the process). Target 500.
//   start           a window: from the fork to the log line of the first
//                   drawn frame ("window: first frame drawn", --verbose on
//                   stderr). Target 200 ms.
//   memory          peak RSS of the window run and of the headless run.
//                   Target 80 MB.
//   idle            CPU time of the window on the main menu over 10 s,
//                   from 4 s after start (past the splash). Target 5 % of
//                   one core.
//
// The window needs a display: bench/run starts this under xvfb-run when
// DISPLAY is unset. Lines starting with "= " are the summary.
//
// With --window WxH the window run alone, in a window of W x H opened from
// saved preferences (960x1600 draws the 2x pack); after the idle time on the
// menu the window's bench player (GLOAM_BENCH_PLAY) goes on into a round and
// plays it for a few seconds, so the peak covers the menu's pictures handing
// over to the round's. Its summary line is "= window_large", with the peak on
// the menu alone as menu_rss_mb.
//
// Run: bench_session [--idle-seconds S] [--window WxH]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "app/preferences.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int errFd = -1;   // the child's stderr, when piped
};

Child spawn(const std::vector<std::string>& args, const std::string& dir, bool pipeStderr) {
    int fds[2] = {-1, -1};
    if (pipeStderr && pipe(fds) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (pipeStderr) {
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
        }
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipeStderr) {
        close(fds[1]);
        c.errFd = fds[0];
    }
    return c;
}

// CPU seconds (user + system, all threads) of a running process.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The "time" field of a state dump.
double dumpTime(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("\"time\"");
    if (at == std::string::npos) return 0;
    at = text.find(':', at);
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 1);
}

// VmHWM of a running process, in MB.
double peakMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Waits (up to timeout) for a line of the window bench's log holding text.
bool waitForLog(const std::string& path, const char* text, double timeoutSeconds) {
    auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < until) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string makeDir(const std::string& name) {
    std::string tmpl = (fs::temp_directory_path() / ("gloam-bench-" + name + "-XXXXXX")).string();
    return mkdtemp(tmpl.data()) ? tmpl : "";
}

void headless(const std::string& binary, const std::string& assets, const std::string& script) {
    std::string dir = makeDir("headless");
    Child c = spawn({binary, "--headless", "--data-dir", dir + "/data", "--clock", "1700000000",
                     "--assets", assets, "--script", script},
                    dir, false);
    int status = 0;
    rusage use{};
    wait4(c.pid, &status, 0, &use);
    double cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    double game = dumpTime(dir + "/session.json");
    double rssMB = double(use.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || game <= 0) {
        std::printf("headless session failed (status %d)\n", status);
        std::printf("= headless failed\n");
    } else {
        std::printf("Headless session: %.1f game s in %.3f CPU s = %.0fx real time; peak RSS %.1f MB\n",
                    game, cpu, game / cpu, rssMB);
        std::printf("= headless speed=%.1f game_s=%.2f cpu_s=%.4f rss_mb=%.1f\n", game / cpu, game, cpu,
                    rssMB);
    }
    fs::remove_all(dir);
}

void window(const std::string& binary, const std::string& assets, double idleSeconds, int width = 0,
            int height = 0) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::printf("Window: no display (run under xvfb-run); skipped\n");
        std::printf("= window skipped\n");
        return;
    }
    std::string dir = makeDir("window");
    if (width > 0) {
        fs::create_directories(dir + "/data");
        app::Preferences prefs(dir + "/data");
        prefs.setWindow({true, 0, 0, width, height, false});
        prefs.sync();
    }
    // The large window plays a round after the menu's idle time (60 steps a
    // second), its player's log telling when the round shows.
    const std::string benchLog = dir + "/bench.log";
    if (width > 0) {
        setenv("GLOAM_BENCH_PLAY", std::to_string(int((4 + idleSeconds) * 60)).c_str(), 1);
        setenv("GLOAM_BENCH_LOG", benchLog.c_str(), 1);
    }
    auto t0 = Clock::now();
    Child c = spawn({binary, "--verbose", "--data-dir", dir + "/data", "--assets", assets}, dir, true);
    // Read stderr until the first drawn frame; keep draining it after.
    std::string buffer, renderer;
    double firstFrameMs = -1;
    FILE* err = fdopen(c.errFd, "r");
    char line[1024];
    while (err && std::fgets(line, sizeof line, err)) {
        if (std::strstr(line, "window: ") && std::strstr(line, "renderer ")) renderer = line;
        if (std::strstr(line, "window: first frame drawn")) {
            firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
    }
    std::thread drain([err] {
        char sink[1024];
        while (err && std::fgets(sink, sizeof sink, err)) {
        }
    });
    // Past the splash, on the menu.
    std::this_thread::sleep_until(t0 + std::chrono::seconds(4));
    double cpu0 = cpuSeconds(c.pid);
    auto m0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    double cpu1 = cpuSeconds(c.pid);
    double wall = std::chrono::duration<double>(Clock::now() - m0).count();
    double menuMB = peakMB(c.pid);
    bool round = false;
    if (width > 0) {
        round = waitForLog(benchLog, "InGameMainLayer", 30);
        if (round) std::this_thread::sleep_for(std::chrono::seconds(8));
    }
    kill(c.pid, SIGTERM);
    int status = 0;
    rusage use{};
    wait4(c.pid, &status, 0, &use);
    drain.join();
    if (err) fclose(err);
    double rssMB = double(use.ru_maxrss) / 1024.0;
    double idle = 100.0 * (cpu1 - cpu0) / wall;
    while (!renderer.empty() && (renderer.back() == '\n')) renderer.pop_back();
    std::printf("Window (%s): first frame after %.0f ms; menu idle %.1f %% of a core over %.0f s; "
                "peak RSS %.1f MB\n",
                renderer.empty() ? "renderer unknown" : renderer.c_str(), firstFrameMs, idle, wall, rssMB);
    if (width == 0) {
        std::printf("= window start_ms=%.1f idle_pct=%.2f rss_mb=%.1f\n", firstFrameMs, idle, rssMB);
    } else {
        std::printf("Window at %dx%d: peak RSS %.1f MB on the menu, %.1f MB %s\n", width, height, menuMB,
                    rssMB, round ? "with 8 s of a round after it" : "(the round never showed)");
        std::printf("= window_large start_ms=%.1f idle_pct=%.2f menu_rss_mb=%.1f rss_mb=%.1f round=%d\n",
                    firstFrameMs, idle, menuMB, rssMB, round ? 1 : 0);
        unsetenv("GLOAM_BENCH_PLAY");
        unsetenv("GLOAM_BENCH_LOG");
    }
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    double idleSeconds = 10;
    int width = 0, height = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--idle-seconds") == 0) idleSeconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--window") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    signal(SIGPIPE, SIG_IGN);
    if (width > 0 && height > 0) {
        window(GLOAM_BINARY, GLOAM_TEST_ASSET_DIR, idleSeconds, width, height);
        return 0;
    }
    headless(GLOAM_BINARY, GLOAM_TEST_ASSET_DIR, GLOAM_BENCH_SOURCE_DIR "/data/session.script");
    window(GLOAM_BINARY, GLOAM_TEST_ASSET_DIR, idleSeconds);
    return 0;
}
