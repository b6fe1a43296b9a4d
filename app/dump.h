// The state dump of headless runs: one JSON object with the game time, the
// wall clock, the player record, the round state, the round layer and its
// board, the node tree from the root layer, and every audio and host call
// so far, in order.
#pragma once
#include <string>
#include "engine/audio/audio.h"
#include "app/host.h"

namespace engine {
class Node;
}

namespace app {

// `audio` and `host` may be null (written as empty lists).
std::string stateDump(const engine::RecordingAudio* audio, const RecordingHost* host);
// A node and its subtree as the dump writes it.
std::string describeNode(const engine::Node* node);
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace app
