// Command line, data directory and asset pack lookup.
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace fs = std::filesystem;

const char* usageText() {
    return "Usage: gloamhollow [OPTION]...\n"
           "A Halloween match-three game.\n"
           "\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "  --data-dir DIR     keep save data, log and analytics in DIR\n"
           "                     (default $XDG_DATA_HOME/gloamhollow or\n"
           "                     ~/.local/share/gloamhollow; a headless run\n"
           "                     without it uses a temporary directory)\n"
           "  --assets DIR       use the asset pack in DIR\n"
           "  --tall             a 480x854 window instead of 480x800\n"
           "  --fullscreen       start fullscreen (F11 toggles)\n"
           "  --verbose          log to stderr instead of gloamhollow.log\n"
           "  --record FILE      write your input as a replayable script\n"
           "  --headless         run without a window: --script, --monkey or --bot-rounds\n"
           "  --script FILE      the script a headless run follows\n"
           "  --clock EPOCH      start the wall clock at EPOCH seconds\n"
           "  --check            with --script: check the game after every command\n"
           "  --monkey SEED      headless random play from SEED (with --events N,\n"
           "                     default 10000, and --out DIR for a failure's replay)\n"
           "  --bot-rounds N     headless: a bot plays N rounds, printing memory use\n"
           "\n"
           "Keys: Escape or Backspace = back, F11 = fullscreen, F12 = screenshot.\n"
           "The links the game opens can be set in links.conf in the data\n"
           "directory (lines 'facebook = URL' and 'web = URL').\n";
}

namespace {

// The whole string must be a number: "12x" leaves end at the x and fails. Infinity, NaN, negative
// and out-of-range values fail too, while a fraction such as "1.5" passes. On failure out keeps
// its old value.
bool parseEpoch(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

// The first character must be a digit because strtoull would skip leading spaces and accept a
// minus sign, wrapping "-1" round to a huge number. The cap of 2^62 keeps the cast to long long
// from going negative.
bool parseCount(const std::string& s, long long& out) {
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v > (1ULL << 62)) return false;
    out = static_cast<long long>(v);
    return true;
}

}  // namespace

// Starts from fresh defaults, reads the arguments from left to right and stops at the first bad
// one, so after a false return o may be partly filled. The rules about which flags go together
// wait until after the loop, which makes the order of the flags irrelevant.
bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    o = Options();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        // Accept both "--flag VALUE" and "--flag=VALUE".
        size_t eq = a.find('=');
        // Only arguments starting with "--" are split, and at the first '=': "--data-dir=/a=b"
        // gives "--data-dir" and "/a=b". "-h=x" stays whole and ends as an unknown option.
        bool inlineValue = a.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            value = a.substr(eq + 1);
            a.resize(eq);
        }
        // Takes the inline part, or else the next argument, moving i past it so that the loop does
        // not read the value as an option.
        auto needValue = [&](std::string& dst) {
            if (inlineValue) {
                dst = value;
            } else if (i + 1 < argc) {
                dst = argv[++i];
            } else {
                error = a + " needs a value";
                return false;
            }
            // An empty value is refused in both forms, since an empty string in Options means that
            // the flag was not given.
            if (dst.empty()) {
                error = a + " needs a value";
                return false;
            }
            return true;
        };
        // Tests for the '=' and not for the text after it, so "--tall=" is refused as well.
        auto noValue = [&](bool& flag) {
            if (inlineValue) {
                error = a + " takes no value";
                return false;
            }
            flag = true;
            return true;
        };
        bool ok;
        if (a == "--help" || a == "-h") ok = noValue(o.help);
        else if (a == "--version") ok = noValue(o.version);
        else if (a == "--headless") ok = noValue(o.headless);
        else if (a == "--tall") ok = noValue(o.tall);
        else if (a == "--fullscreen") ok = noValue(o.fullscreen);
        else if (a == "--verbose") ok = noValue(o.verbose);
        else if (a == "--data-dir") ok = needValue(o.dataDir);
        else if (a == "--assets") ok = needValue(o.assets);
        else if (a == "--script") ok = needValue(o.script);
        else if (a == "--record") ok = needValue(o.record);
        else if (a == "--clock") {
            std::string v;
            ok = needValue(v);
            if (ok && !parseEpoch(v, o.clock)) {
                error = "--clock needs seconds since the epoch, not '" + v + "'";
                ok = false;
            }
            // A flag of its own, because 0 is a valid epoch and clock alone could not tell
            // "--clock 0" from no clock.
            o.hasClock = ok;
        } else if (a == "--check") {
            ok = noValue(o.check);
        } else if (a == "--out") {
            ok = needValue(o.out);
        } else if (a == "--monkey" || a == "--events" || a == "--bot-rounds") {
            std::string v;
            long long n = 0;
            ok = needValue(v);
            if (ok && !parseCount(v, n)) {
                error = a + " needs a whole number, not '" + v + "'";
                ok = false;
            }
            // The seed 0 is valid too, so monkey and not monkeySeed says whether the mode was
            // chosen.
            if (a == "--monkey") {
                o.monkey = ok;
                o.monkeySeed = static_cast<unsigned long long>(n);
            } else if (a == "--events") {
                o.events = n;
            } else {
                o.botRounds = n;
                // Zero rounds stands for "no bot" in the checks below, so an explicit 0 is an
                // error here instead of being taken as a flag not given.
                if (ok && n < 1) {
                    error = "--bot-rounds needs at least 1";
                    ok = false;
                }
            }
        } else {
            // Quotes argv[i] and not a, which may have lost its "=value" part by now.
            error = "unknown option '" + std::string(argv[i]) + "'";
            ok = false;
        }
        if (!ok) return false;
    }
    // Help and version skip the checks on combinations, so "--help --check" succeeds; a bad
    // argument anywhere on the line has already failed in the loop.
    if (o.help || o.version) return true;
    // Each term counts as 0 or 1. A headless run needs a sum of exactly 1: no mode gives 0,
    // "--script f --monkey 3" gives 2, and each case has its own message.
    int modes = !o.script.empty() + o.monkey + (o.botRounds > 0);
    if (o.headless && modes != 1) {
        error = modes ? "--script, --monkey and --bot-rounds do not go together"
                      : "--headless needs --script FILE";
        return false;
    }
    if (!o.headless && (o.monkey || o.botRounds > 0)) {
        error = std::string(o.monkey ? "--monkey" : "--bot-rounds") + " needs --headless";
        return false;
    }
    if (o.check && o.script.empty()) {
        error = "--check needs --script FILE";
        return false;
    }
    // Together with the test above, this also ties --check to a headless run.
    if (!o.headless && !o.script.empty()) {
        error = "--script needs --headless";
        return false;
    }
    if (o.headless && !o.record.empty()) {
        error = "--record works with a window only";
        return false;
    }
    return true;
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/gloamhollow";
    std::string home;
    // An empty HOME counts as unset; the user's passwd entry is asked next, and the current
    // directory is the last resort.
    if (const char* h = std::getenv("HOME"); h && h[0]) home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty()) home = ".";
    return home + "/.local/share/gloamhollow";
}

bool makeDirectories(const std::string& dir) {
    // Each missing part is made private (0700), as XDG asks of data
    // directories: saves and logs are the player's own. Existing ones stay as
    // they are.
    fs::path part;
    // For "/a/b" part grows as "/", "/a", "/a/b". A directory that is already there gives EEXIST,
    // which is why that error does not stop the walk.
    for (const fs::path& name : fs::path(dir)) {
        part /= name;
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes back for a plain file of that name, so only this last look tells whether
    // the path is a directory. An empty dir skips the loop and returns false here.
    std::error_code ec;
    return fs::is_directory(dir, ec);
}

std::string executableDir() {
    std::error_code ec;
    // The kernel's link to the running program, which depends neither on the working directory nor
    // on argv[0].
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string findAssetDir(const std::string& flag) {
    std::error_code ec;
    // A directory given by flag has no fallback: when it does not exist the result is "", not one
    // of the packs searched for below.
    if (!flag.empty()) return fs::is_directory(flag, ec) ? flag : std::string();
    fs::path exe = executableDir();
    if (exe.empty()) return {};
    // The build tree's pack sits beside the program with its stamp, which is
    // never installed; an installed program finds its pack by the path from
    // its bin directory to the pack directory that the build was set up with.
    fs::path built = exe / "assets", installed = exe / GLOAM_PACK_FROM_BINDIR;
    // The stamp is tested first, so a program in its build tree prefers its own pack over an
    // installed one. Canonical form removes the ".." steps that a path relative to the executable
    // may contain.
    if (fs::exists(built / ".pack-stamp", ec)) return fs::weakly_canonical(built, ec).string();
    if (fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string();
    return {};
}

}  // namespace app
