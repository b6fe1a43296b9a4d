// The nineteen saved fields of the player record, in the order they are
// written and read: one table of store key, field, type and first-run value
// that the save, the load, the first-run record, the state dump and the
// monkey's mirror of the store all go through. A new saved field is one row.
#pragma once
#include <cstdint>

#include "game/shell/GameScene.h"

struct RecordField {
    enum class Type { Int, Bool, Seconds };  // Seconds: a double of whole seconds
    const char* key;    // the store's key, "GameRounds"
    const char* name;   // the field's name, "global_GameRounds"
    Type type;
    int GameScene::*intField;
    bool GameScene::*boolField;
    double GameScene::*secondsField;
    // What the first run stores; Seconds fields store the clock's time.
    int64_t firstRun;

    // The value as the store keeps it (a bool as 0 or 1, seconds truncated).
    int64_t stored(const GameScene& g) const;
    // Sets the field from the store's value (an int held at the int range).
    void load(GameScene& g, int64_t value) const;
};

inline constexpr int kRecordFieldCount = 19;
extern const RecordField kRecordFields[kRecordFieldCount];
