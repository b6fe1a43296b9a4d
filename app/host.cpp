// The host methods, how they are registered, and the recording host of
// headless runs.
#include "app/host.h"

#include <cctype>
#include <fstream>
#include "app/json.h"
#include "engine/core/core.h"
#include "game/bridge/HostLinks.h"

namespace app {

namespace {
using hostbridge::kOneString;
using hostbridge::kThreeStrings;

// A missing argument reads as an empty string, so a handler called with too few arguments does not
// index past the end.
std::string arg(const std::vector<std::string>& args, size_t i) {
    return i < args.size() ? args[i] : std::string();
}
}  // namespace

bool isOpenableLink(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    // scheme is the length of the matched prefix, 0 for none; a link that is nothing but its
    // prefix is refused by the size test below.
    size_t scheme = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (scheme == 0 || url.size() == scheme) return false;
    // Bytes are compared unsigned, so those of 0x80 and above pass as non-control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

std::string analyticsLine(const std::string& event) {
    return "{\"time\":" + jsonNumber(engine::WallClock::now()) + ",\"event\":" + jsonString(event) + "}";
}

// The four methods with a real action are registered first; the loop then walks the bridge's table
// and gives the remaining ones a handler that only logs.
void AppHost::install(engine::HostRegistry& registry) {
    registry.add(kHostClass, "CallFlurryLog", kOneString,
                 [this](const std::vector<std::string>& a) { logEvent(arg(a, 0)); });
    registry.add(kHostClass, "PostOnFacebook", kThreeStrings,
                 [this](const std::vector<std::string>& a) {
                     // title, link, message: the post reads message then link.
                     std::string text = arg(a, 2);
                     // Message M and link L give "M L"; with an empty message the text is L alone,
                     // without a leading blank.
                     if (!arg(a, 1).empty()) text += (text.empty() ? "" : " ") + arg(a, 1);
                     share("Facebook", text);
                 });
    registry.add(kHostClass, "PostOnTwitter", kOneString,
                 [this](const std::vector<std::string>& a) { share("Twitter", arg(a, 0)); });
    registry.add(kHostClass, "openURL", kOneString,
                 [this](const std::vector<std::string>& a) { openLink(arg(a, 0)); });
    // Advertising and the platform's own calls mean nothing on the desktop.
    for (const hostbridge::HostMethod& m : hostbridge::kHostMethods) {
        // Skipping what is already registered keeps the loop from adding a logging handler for the
        // four methods above.
        if (registry.has(m.cls, m.method, m.signature)) continue;
        std::string name = m.method;
        registry.add(m.cls, m.method, m.signature, [name](const std::vector<std::string>& a) {
            engine::log("host: %s(%s) has nothing to do here", name.c_str(),
                        arg(a, 0).c_str());
        });
    }
}

void RecordingHost::install(engine::HostRegistry& registry) {
    for (const hostbridge::HostMethod& m : hostbridge::kHostMethods) {
        RecordedHostCall proto{m.cls, m.method, m.signature, {}};
        // Each handler holds this, so the recording host must exist for as long as the registry
        // can call it.
        registry.add(m.cls, m.method, m.signature,
                     [this, proto](const std::vector<std::string>& a) {
                         // The captured proto is const inside the lambda and serves every later
                         // call, so each call fills a copy.
                         RecordedHostCall c = proto;
                         c.args = a;
                         calls_.push_back(std::move(c));
                     });
    }
}

// Strips carriage returns as well, so a file with Windows line ends reads the same; a line of
// blanks becomes empty.
static std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

void loadHostLinks(const std::string& dataDir) {
    std::ifstream in(dataDir + "/links.conf");
    std::string line;
    int number = 0;
    // If the file cannot be opened, the first getline fails and no link is set.
    while (std::getline(in, line)) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so a URL may hold more of them. Without one, both parts
        // stay empty and the line is logged below.
        size_t eq = line.find('=');
        std::string name = eq == std::string::npos ? "" : trimmed(line.substr(0, eq));
        std::string url = eq == std::string::npos ? "" : trimmed(line.substr(eq + 1));
        if ((name != "facebook" && name != "web") || !isOpenableLink(url)) {
            engine::log("links.conf:%d: expected 'facebook = URL' or 'web = URL' with an http(s) URL",
                        number);
            continue;
        }
        setHostLink(name, url);
    }
}

}  // namespace app
