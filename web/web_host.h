// The host activity in a browser: analytics stay on the machine (the
// console and the page's local storage), share texts go to the clipboard,
// links open in a new tab (http:// and https:// only).
#pragma once
#include <string>
#include "app/host.h"

namespace web {

class WebHost : public app::AppHost {
public:
    void logEvent(const std::string& event) override;
    void share(const std::string& where, const std::string& text) override;
    bool openLink(const std::string& url) override;
};

}  // namespace web
