// The settings-store reader on arbitrary bytes: never a crash, and whatever
// it accepts survives a write and a second read unchanged. Random bytes
// almost never end in the right checksum, so each input is also read as the
// body of a file sealed with a correct header and end line: that takes the
// fuzzer past the checksum into the line reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/store/store.h"

namespace {

using engine::SettingsStore;

// CRC-32 written apart from the store's, so a fault there is not copied.
std::string sealed(const std::string& body) {
    std::string text = "gloamhollow-settings 1\n" + body;
    if (!body.empty() && body.back() != '\n') text += '\n';
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    char end[16];
    std::snprintf(end, sizeof end, "end %08X\n", ~crc);
    return text + end;
}

void readBack(const std::string& text) {
    SettingsStore::Values values;
    if (!SettingsStore::parse(text, values)) return;
    SettingsStore::Values again;
    if (!SettingsStore::parse(SettingsStore::serialize(values), again) || again != values) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    readBack(text);
    readBack(sealed(text));
    return 0;
}
