// The monkey's mirror of the store: the record in memory as the store would
// hold it ("i:5", "b:1"), read through the record's own table
// (game/shell/PlayerRecord.h), and what a launch must read back.
#pragma once
#include <string>
#include "engine/engine.h"

namespace app {

std::string intValue(long long v);
std::string boolValue(bool v);
// The value under `key`, or "(none)".
std::string valueOr(const engine::SettingsStore::Values& v, const std::string& key);

// The record as the store would hold it after writeGameData.
engine::SettingsStore::Values recordInMemory();
// "" when the record just launched holds what `saved` (the save file read at
// launch) held; the lives and their start time may have moved on with the
// clock.
std::string compareWithSaved(const engine::SettingsStore::Values& saved);

}  // namespace app
