// The command line of gloamhollow and the places it works in: the data
// directory (save data, log, analytics) and the asset pack.
#pragma once
#include <cstdint>
#include <string>

namespace app {

struct Options {
    bool help = false, version = false;
    bool headless = false, tall = false, fullscreen = false, verbose = false;
    std::string dataDir;     // "" = the XDG default
    std::string assets;      // "" = searched
    std::string script;      // --script FILE
    std::string record;      // --record FILE
    bool hasClock = false;
    double clock = 0;        // --clock EPOCH, seconds since the Unix epoch
    bool check = false;      // --check: the monkey's checks after every script command
    bool monkey = false;     // --monkey SEED: random play (app/monkey.h)
    unsigned long long monkeySeed = 0;
    long long events = 10000;  // --events N of the monkey
    std::string out;         // --out DIR: where a monkey failure goes ("" = the data dir)
    long long botRounds = 0; // --bot-rounds N: the soak bot (app/bot.h)
};

// False with `error` set for an unknown flag, a missing or bad value, or
// flags that do not go together.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
const char* usageText();

// $XDG_DATA_HOME/gloamhollow when XDG_DATA_HOME is absolute, else
// $HOME/.local/share/gloamhollow.
std::string defaultDataDir();
// Creates the directory and its parents, each new one private (0700);
// false when it cannot.
bool makeDirectories(const std::string& dir);

// The asset pack: `flag` when given, else the build tree's pack beside the
// executable, else the installed one found from the executable's place.
// "" when none exists.
std::string findAssetDir(const std::string& flag);
// The directory of the running executable.
std::string executableDir();

}  // namespace app
