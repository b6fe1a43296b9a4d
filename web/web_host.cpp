/*
 * Hands the game's host calls to functions on the page's Module object, passing text as UTF-8 C
 * strings and turning any answer into a log line or a bool.
 */
#include "web/web_host.h"

#include <emscripten.h>
#include "engine/core/core.h"

namespace web {

// The page (page/app.js) keeps the lines; see gloamAnalytics there.
EM_JS(void, js_log_event, (const char* line), {
    Module.gloamAnalytics(UTF8ToString(line));
});

// The answer must be synchronous: a returned Promise is truthy and would count as 1.
EM_JS(int, js_copy_text, (const char* text), {
    return Module.gloamCopy(UTF8ToString(text)) ? 1 : 0;
});

EM_JS(int, js_open_tab, (const char* url), {
    return Module.gloamOpenTab(UTF8ToString(url)) ? 1 : 0;
});

// The temporary line lives until the call returns, and UTF8ToString has copied it by then.
void WebHost::logEvent(const std::string& event) {
    js_log_event(app::analyticsLine(event).c_str());
}

void WebHost::share(const std::string& where, const std::string& text) {
    if (js_copy_text(text.c_str()))
        engine::log("host: %s post copied to the clipboard: %s", where.c_str(), text.c_str());
    else
        engine::log("host: %s post (no clipboard): %s", where.c_str(), text.c_str());
}

bool WebHost::openLink(const std::string& url) {
    // Checked first, so a refused link never reaches the page.
    if (!app::isOpenableLink(url)) {
        engine::log("host: refused to open a link that is not http(s): %s", url.c_str());
        return false;
    }
    if (!js_open_tab(url.c_str())) {
        engine::log("host: the browser would not open a tab for %s", url.c_str());
        return false;
    }
    engine::log("host: opening %s", url.c_str());
    return true;
}

}  // namespace web
