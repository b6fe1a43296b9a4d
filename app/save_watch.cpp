/*
 * Reports failing saves once per run of failures, by comparing the store's write status with what
 * the last check saw. That memory lives in the object, so callers share one instance through
 * saveWatch().
 */
#include "app/save_watch.h"

#include <cstdio>
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace app {

SaveWatch::SaveWatch(std::function<void(const std::string&)> say) : say_(std::move(say)) {
    if (!say_) say_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

std::string SaveWatch::check(engine::SettingsStore& store) {
    engine::SettingsStore::WriteStatus status = store.writeStatus();
    // The count moves when a write finishes; unchanged, the status is one already dealt with,
    // error included.
    if (status.finished == seen_) return {};
    seen_ = status.finished;
    if (status.error.empty()) {
        if (failing_) engine::log("save: '%s' written again", store.path().c_str());
        failing_ = false;
        return {};
    }
    if (failing_) return {};
    failing_ = true;
    say_("gloamhollow: cannot save the game to " + store.path() + ": " + status.error +
         "; playing on with the record in memory, every later save tries again");
    engine::log("save: cannot write '%s' (%s); the player is told", store.path().c_str(),
                status.error.c_str());
    return "Progress not saved: will retry";
}

SaveWatch& saveWatch() {
    static SaveWatch watch;
    return watch;
}

}  // namespace app
