// The settings-store reader on arbitrary bytes: never a crash, and whatever
// it accepts survives a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>

#include "engine/store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::SettingsStore;
    std::string text(reinterpret_cast<const char*>(data), size);
    SettingsStore::Values values;
    if (!SettingsStore::parse(text, values)) return 0;
    SettingsStore::Values again;
    if (!SettingsStore::parse(SettingsStore::serialize(values), again) || again != values) abort();
    return 0;
}
