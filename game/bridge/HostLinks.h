// The web links the game hands to the host (the Facebook page, the game's
// web page). The game asks for them by name; a program may replace them at
// start (the desktop reads links.conf in the data directory):
//
//   openURL2JNI(hostLink("web").c_str());
#pragma once
#include <map>
#include <string>

// which = "facebook" or "web"; "" for any other name.
inline std::map<std::string, std::string>& hostLinkTable() {
    static std::map<std::string, std::string> links = {
        {"facebook", "https://gloamhollow.example/facebook"},
        {"web", "https://gloamhollow.example"},
    };
    return links;
}

inline const std::string& hostLink(const std::string& which) {
    static const std::string none;
    auto& links = hostLinkTable();
    auto it = links.find(which);
    return it == links.end() ? none : it->second;
}

inline void setHostLink(const std::string& which, const std::string& url) {
    hostLinkTable()[which] = url;
}
