/*
 * Holds the table that ties each saved field to its store key, and converts values between
 * GameScene and the store's 64-bit integers. Code that saves, loads or dumps the record walks the
 * table and lets each row's type choose the member pointer and the conversion. stored() and load()
 * are the two directions; both narrow values at the limits of the target type instead of letting
 * them wrap.
 */
#include "game/shell/PlayerRecord.h"

#include <algorithm>
#include <climits>

namespace {

using T = RecordField::Type;

// Fills in the int pointer alone; the null ones must never be followed, which holds as long as the
// type and the pointer agree.
constexpr RecordField intField(const char* key, const char* name, int GameScene::*f, int64_t first) {
    return {key, name, T::Int, f, nullptr, nullptr, first};
}
// Takes no first-run value: every bool starts as false.
constexpr RecordField boolField(const char* key, const char* name, bool GameScene::*f) {
    return {key, name, T::Bool, nullptr, f, nullptr, 0};
}

// Seconds as the store keeps them: truncated toward zero, in 64 bits (so
// past 2038 too); a time beyond even that range stays at its end.
int64_t storedSeconds(double t) {
    // This is 2 to the power 63, one more than INT64_MAX, which a double cannot hold exactly.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // Written as a negated comparison so that NaN, which fails every comparison, ends here too and
    // never reaches the cast, where it would be undefined.
    if (!(t > -kTwoTo63)) return INT64_MIN;
    if (!(t < kTwoTo63)) return INT64_MAX;
    // In range by now, so the cast only drops the fraction: 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<int64_t>(t);
}

}  // namespace

// The row count must match kRecordFieldCount: too many rows do not compile, but too few do,
// leaving zeroed rows with null keys and pointers for the loops to trip over.
const RecordField kRecordFields[kRecordFieldCount] = {
    intField("GameRounds", "global_GameRounds", &GameScene::global_GameRounds, 0),
    intField("CurrentLevel", "global_CurrentLevel", &GameScene::global_CurrentLevel, 1),
    intField("HighScore", "global_HighScore", &GameScene::global_HighScore, 0),
    intField("TotalStar", "global_TotalStar", &GameScene::global_TotalStar, 0),
    intField("CurrentLevelStarCount", "global_CurrentLevelStarCount",
             &GameScene::global_CurrentLevelStarCount, 0),
    intField("TotalCoins", "global_TotalCoins", &GameScene::global_TotalCoins, 0),
    intField("GoldBricks", "global_GoldBricks", &GameScene::global_GoldBricks, 0),
    boolField("InfiniteLife", "global_InfiniteLife", &GameScene::global_InfiniteLife),
    boolField("TimerBonus", "global_TimerBonus", &GameScene::global_TimerBonus),
    boolField("SplashBonus", "global_SplashBonus", &GameScene::global_SplashBonus),
    boolField("StarBonus", "global_StarBonus", &GameScene::global_StarBonus),
    boolField("DestroyerBonus", "global_DestroyerBonus", &GameScene::global_DestroyerBonus),
    intField("Life", "global_Life", &GameScene::global_Life, GameScene::kLifeCap),
    {"StartTime", "global_StartTime", T::Seconds, nullptr, nullptr, &GameScene::global_StartTime, 0},
    intField("isTimeAdded", "global_isTimeAdded", &GameScene::global_isTimeAdded, 0),
    intField("CountLaneClear", "global_CountLaneClear", &GameScene::global_CountLaneClear, 0),
    intField("CountTimerUsed", "global_CountTimerUsed", &GameScene::global_CountTimerUsed, 0),
    intField("CountStarUsed", "global_CountStarUsed", &GameScene::global_CountStarUsed, 0),
    intField("CountSplashUsed", "global_CountSplashUsed", &GameScene::global_CountSplashUsed, 0),
};

int64_t RecordField::stored(const GameScene& g) const {
    switch (type) {
    case T::Int: return g.*intField;
    case T::Bool: return g.*boolField ? 1 : 0;
    case T::Seconds: return storedSeconds(g.*secondsField);
    }
    // Reached only if type holds none of the three values.
    return 0;
}

void RecordField::load(GameScene& g, int64_t value) const {
    switch (type) {
    // Clamped before narrowing, so a stored 3000000000 loads as 2147483647 and does not turn
    // negative.
    case T::Int: g.*intField = static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); break;
    case T::Bool: g.*boolField = value != 0; break;
    case T::Seconds: g.*secondsField = static_cast<double>(value); break;
    }
}
