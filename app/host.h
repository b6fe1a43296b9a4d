// The host activity of the desktop program: the static methods the game's
// bridge calls, registered in the director's host registry.
//
// What the methods do differs by platform (AppHost's three actions):
// Desktop (host_desktop.cpp): analytics events are appended as JSON lines to
// analytics.jsonl in the data directory (nothing leaves the machine); share
// texts go to the clipboard and the log; links are handed to the desktop's
// opener as one argument, never through a shell, and only http:// or
// https:// ones. The web program has its own (web/).
// Headless: a recording host keeps every call for the state dump.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "engine/host/host.h"
#include "game/bridge/HostBridge.h"

namespace app {

// The game's host class; every method either host answers to is in
// hostbridge::kHostMethods, the bridge's own table.
inline constexpr const char* kHostClass = hostbridge::kMainClass;

// A link the opener may be given: http:// or https://, no blanks or control
// characters.
bool isOpenableLink(const std::string& url);

// One analytics event as the JSON line the host keeps: {"time":T,"event":E}.
std::string analyticsLine(const std::string& event);

// The host activity of a program with a window; the platform supplies what
// the methods do.
class AppHost {
public:
    virtual ~AppHost() = default;
    // Registers every method in `registry`; the host must outlive it.
    void install(engine::HostRegistry& registry);

    virtual void logEvent(const std::string& event) = 0;
    virtual void share(const std::string& where, const std::string& text) = 0;
    // True when the link was handed on (to an opener, a new tab).
    virtual bool openLink(const std::string& url) = 0;

    // Set while a window exists: the clipboard needs one.
    bool hasWindow = false;
    // Set while a window exists: a short line shown over the game, so that a
    // press whose result lands outside the window (the clipboard) is seen.
    std::function<void(const std::string&)> notify;
};

class DesktopHost : public AppHost {
public:
    explicit DesktopHost(std::string dataDir);
    void logEvent(const std::string& event) override;
    void share(const std::string& where, const std::string& text) override;
    // True when the opener was started.
    bool openLink(const std::string& url) override;

    // The program links are handed to (default xdg-open); tests change it.
    std::string opener = "xdg-open";
    // Wait for the opener to finish before returning (tests); by default it
    // is reaped on a thread of its own, so the game never waits.
    bool waitForOpener = false;
    const std::string& analyticsPath() const { return analytics_; }

private:
    std::string analytics_;
};

struct RecordedHostCall {
    std::string cls, method, signature;
    std::vector<std::string> args;
};

class RecordingHost {
public:
    void install(engine::HostRegistry& registry);
    const std::vector<RecordedHostCall>& calls() const { return calls_; }

private:
    std::vector<RecordedHostCall> calls_;
};

// Reads "name = URL" lines from links.conf in the data directory into the
// host-link settings; a line that is not an http(s) link is logged and
// skipped.
void loadHostLinks(const std::string& dataDir);

}  // namespace app
