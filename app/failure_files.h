// What the monkey leaves when a check fails or a sanitizer reports:
// OUT/monkey-SEED/ with replay.script (the events since the last launch,
// ending in a dump), data/settings.dat (the save that launch read) and
// log.txt (the last log lines), and the command that replays it.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace app {

// Keeps the last log lines in memory (and on stderr when asked).
void keepLogInMemory(bool alsoStderr);
std::deque<std::string>& logTail();

bool readWholeFile(const std::string& path, std::string& out);

struct FailureReport {
    std::string outDir;
    uint64_t seed = 0;
    bool tall = false;
    std::string launchSave;      // the save file the last launch read
    bool launchSaveExists = false;
    double launchClock = 0;      // the clock at that launch
    std::string script;          // the events since, in the script language
    long long event = 0, launchEvent = 0;
    std::string message;
};
// Writes the folder and prints where it is and how to replay it.
void writeFailureFiles(const FailureReport& r);

}  // namespace app
