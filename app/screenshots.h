// Where F12 puts its screenshots: the XDG Pictures folder (as
// `xdg-user-dir PICTURES` finds it in user-dirs.dirs), else the data
// directory; each under a name with the local time that never replaces an
// earlier file ("Gloamhollow 2026-12-25 01-02-03.png", then "... (2).png"
// within the same second).
#pragma once
#include <ctime>
#include <functional>
#include <string>

namespace app {

// The Pictures folder named in $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config), or "" when none is set, it is the home folder itself, or it
// cannot be created.
std::string picturesDir();
// "Gloamhollow YYYY-MM-DD HH-MM-SS.png" in local time; n > 1 adds " (n)".
std::string screenshotName(std::time_t when, int n);
// Writes a new file in `dir` through `write` (given a path to write a PNG
// to) under the first free name for `when`; the full path, or "" on failure.
std::string saveNewScreenshot(const std::string& dir, std::time_t when,
                              const std::function<bool(const std::string&)>& write);

}  // namespace app
