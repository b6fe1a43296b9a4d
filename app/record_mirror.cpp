/*
 * Turns the player record in memory into the store's typed strings and compares it, key by key,
 * with a save read earlier.
 */
#include "app/record_mirror.h"

#include "game/shell/GameScene.h"
#include "game/shell/PlayerRecord.h"

namespace app {

std::string intValue(long long v) { return "i:" + std::to_string(v); }
std::string boolValue(bool v) { return v ? "b:1" : "b:0"; }

std::string valueOr(const engine::SettingsStore::Values& v, const std::string& key) {
    auto it = v.find(key);
    return it == v.end() ? "(none)" : it->second;
}

engine::SettingsStore::Values recordInMemory() {
    engine::SettingsStore::Values v;
    GameScene* g = GameScene::sharedScene();
    // Without a game scene the map is empty, and compareWithSaved() then finds no difference.
    if (!g) return v;
    for (const RecordField& f : kRecordFields) {
        int64_t stored = f.stored(*g);
        v[f.key] = f.type == RecordField::Type::Bool ? boolValue(stored != 0) : intValue(stored);
    }
    return v;
}

std::string compareWithSaved(const engine::SettingsStore::Values& saved) {
    // No save, or one with zero GameRounds, gives nothing to compare; a save lacking that key
    // reads "(none)" and is still compared.
    if (saved.empty() || valueOr(saved, "GameRounds") == "i:0") return {};
    for (const auto& [key, value] : recordInMemory()) {
        if (key == "Life" || key == "StartTime") continue;
        if (valueOr(saved, key) != value)
            return "after a new launch the record holds " + key + "=" + value +
                   ", the last run saved " + valueOr(saved, key);
    }
    return {};
}

}  // namespace app
