// The headless driver's script parser on arbitrary text: never a crash, an
// error always names its line, and accepted waits stay within their bound.
#include <cstdint>
#include <cstdlib>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<app::Command> commands;
    std::string error;
    if (!app::parseScript(text, commands, error)) {
        if (error.rfind("script:", 0) != 0) abort();
        return 0;
    }
    for (const app::Command& c : commands)
        if (c.kind == app::Command::Kind::Wait && !(c.value >= 0 && c.value <= app::kMaxWaitSeconds)) abort();
    return 0;
}
