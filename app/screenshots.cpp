// Screenshot names and places.
#include "app/screenshots.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "app/options.h"

namespace app {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The value of XDG_PICTURES_DIR="..." in user-dirs.dirs: "$HOME/..." or an
// absolute path, as xdg-user-dirs writes it.
std::string readUserDir(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line, found;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string v = line.substr(at + key.size());
        if (v.size() < 2 || v.front() != '"' || v.find('"', 1) == std::string::npos) continue;
        v = v.substr(1, v.find('"', 1) - 1);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (v.empty() || v[0] != '/') continue;
        found = v;
    }
    return found;
}

std::string trimSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::string picturesDir() {
    std::string home = env("HOME");
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    if (home.empty() && config[0] != '/') return {};
    std::string dir = trimSlashes(readUserDir(config + "/user-dirs.dirs", home));
    // xdg-user-dirs points a folder the user turned off at the home folder.
    if (dir.empty() || dir == trimSlashes(home)) return {};
    return makeDirectories(dir) ? dir : std::string();
}

std::string screenshotName(std::time_t when, int n) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    std::string name = std::string("Gloamhollow ") + stamp;
    if (n > 1) name += " (" + std::to_string(n) + ")";
    return name + ".png";
}

std::string saveNewScreenshot(const std::string& dir, std::time_t when,
                              const std::function<bool(const std::string&)>& write) {
    std::string tmp = dir + "/.Gloamhollow-" + std::to_string(getpid()) + ".png.tmp";
    if (!write(tmp)) {
        std::remove(tmp.c_str());
        return {};
    }
    // The name is claimed with O_EXCL before the picture is renamed onto
    // it, so no earlier screenshot is replaced, even by another copy of the game.
    for (int n = 1; n < 1000; ++n) {
        std::string path = dir + "/" + screenshotName(when, n);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        close(fd);
        if (std::rename(tmp.c_str(), path.c_str()) == 0) return path;
        std::remove(path.c_str());
        break;
    }
    std::remove(tmp.c_str());
    return {};
}

}  // namespace app
