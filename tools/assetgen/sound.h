// Sound synthesis for the pack: each recipe ("click", "note", "music_menu", ...)
// renders 16-bit mono samples at sampleRate(); music recipes loop seamlessly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "tools/assetgen/manifest.h"

namespace assetgen {

bool hasSound(const std::string& recipe);
std::vector<int16_t> synthesise(const Entry& e);
bool writeWav(const std::string& path, const std::vector<int16_t>& pcm);
int sampleRate();

}  // namespace assetgen
