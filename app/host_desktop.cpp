// The desktop's host activity: a local analytics file, the clipboard, the
// desktop's link opener.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fstream>
#include <thread>
#include "app/host.h"
#include "engine/core/core.h"

extern char** environ;

namespace app {

DesktopHost::DesktopHost(std::string dataDir) : analytics_(dataDir + "/analytics.jsonl") {}

void DesktopHost::logEvent(const std::string& event) {
    std::ofstream out(analytics_, std::ios::app);
    out << analyticsLine(event) << '\n';
    if (!out) engine::log("host: cannot append to %s", analytics_.c_str());
}

void DesktopHost::share(const std::string& where, const std::string& text) {
    bool copied = hasWindow && SDL_SetClipboardText(text.c_str()) == 0;
    if (copied) {
        engine::log("host: %s post copied to the clipboard: %s", where.c_str(), text.c_str());
        if (notify) notify("Copied: paste it to share");
    } else
        engine::log("host: %s post (no clipboard): %s", where.c_str(), text.c_str());
}

bool DesktopHost::openLink(const std::string& url) {
    if (!isOpenableLink(url)) {
        engine::log("host: refused to open a link that is not http(s): %s", url.c_str());
        return false;
    }
    // The URL is one argument of the opener; no shell ever sees it.
    std::string program = opener;
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::log("host: cannot start %s to open %s", program.c_str(), url.c_str());
        return false;
    }
    engine::log("host: opening %s", url.c_str());
    if (waitForOpener) {
        waitpid(pid, nullptr, 0);
        return true;
    }
    // Reap the opener without blocking the game.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace app
