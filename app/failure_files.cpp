/*
 * Keeps the latest log lines in memory and, when a monkey run fails, writes a folder from which
 * the failure can be replayed. keepLogInMemory() has to be called before the run, since the log
 * file gets only what the sink has collected. The replay command works on a copy of the saved
 * data, so it can be run again from the same start.
 */
#include "app/failure_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "engine/engine.h"

namespace app {

namespace fs = std::filesystem;

namespace {
constexpr size_t kLogLines = 400;
}  // namespace

// Built on first use and shared by the sink, which fills it, and the failure report, which reads
// it.
std::deque<std::string>& logTail() {
    static std::deque<std::string> lines;
    return lines;
}

void keepLogInMemory(bool alsoStderr) {
    engine::setLogSink([alsoStderr](const std::string& line) {
        std::deque<std::string>& tail = logTail();
        tail.push_back(line);
        if (tail.size() > kLogLines) tail.pop_front();
        if (alsoStderr) std::fprintf(stderr, "%s\n", line.c_str());
    });
}

// False means the file could not be opened. An empty file gives true and an empty string.
bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void writeFailureFiles(const FailureReport& r) {
    fs::path dir = fs::path(r.outDir) / ("monkey-" + std::to_string(r.seed));
    std::error_code ec;
    fs::create_directories(dir / "data", ec);
    // An earlier failure with the same seed may have left a save here, and a launch that had none
    // must be replayed without one.
    fs::remove(dir / "data" / "settings.dat", ec);
    if (r.launchSaveExists) {
        std::ofstream save(dir / "data" / "settings.dat", std::ios::binary);
        save << r.launchSave;
    }
    char clock[64];
    // Seventeen significant digits bring a double back exactly, so the replay starts at the same
    // clock.
    std::snprintf(clock, sizeof clock, "%.17g", r.launchClock);
    std::string replayData = (dir / "replay-data").string();
    std::string command = "rm -rf " + replayData + " && cp -r " + (dir / "data").string() + " " +
                          replayData + " && gloamhollow --headless" + (r.tall ? " --tall" : "") +
                          " --data-dir " + replayData + " --clock " + clock + " --script " +
                          (dir / "replay.script").string() + " --check";
    std::ofstream script(dir / "replay.script");
    // With the launch at event 200, a failure at event 250 is event 50 of this script.
    script << "# monkey seed " << r.seed << ", event " << r.event << " (event "
           << r.event - r.launchEvent << " of this script): " << r.message << "\n"
           << "# The events since the last launch; data/settings.dat is the save it read.\n"
           << "# Replay (--check stops at the same event with the same message):\n#   "
           << command << "\n"
           << r.script << "dump failure.json\n";
    std::ofstream log(dir / "log.txt");
    for (const std::string& line : logTail()) log << line << "\n";
    std::fprintf(stderr, "monkey: FAILED at seed %llu event %lld (event %lld of the replay): %s\n",
                 static_cast<unsigned long long>(r.seed), r.event, r.event - r.launchEvent,
                 r.message.c_str());
    std::fprintf(stderr, "monkey: replay written to %s; run:\n  %s\n", dir.string().c_str(),
                 command.c_str());
}

}  // namespace app
