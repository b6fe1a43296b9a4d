// Player record and round state parts of the state dump.
#include "game/shell/Describe.h"

#include <string>

#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace gamedump {

namespace {

void savedFields(const GameScene& g, engine::FieldSink& out) {
    out.fieldInt("global_GameRounds", g.global_GameRounds);
    out.fieldInt("global_CurrentLevel", g.global_CurrentLevel);
    out.fieldInt("global_HighScore", g.global_HighScore);
    out.fieldInt("global_TotalStar", g.global_TotalStar);
    out.fieldInt("global_CurrentLevelStarCount", g.global_CurrentLevelStarCount);
    out.fieldInt("global_TotalCoins", g.global_TotalCoins);
    out.fieldInt("global_GoldBricks", g.global_GoldBricks);
    out.fieldBool("global_InfiniteLife", g.global_InfiniteLife);
    out.fieldBool("global_TimerBonus", g.global_TimerBonus);
    out.fieldBool("global_SplashBonus", g.global_SplashBonus);
    out.fieldBool("global_StarBonus", g.global_StarBonus);
    out.fieldBool("global_DestroyerBonus", g.global_DestroyerBonus);
    out.fieldInt("global_Life", g.global_Life);
    out.fieldFloat("global_StartTime", g.global_StartTime);
    out.fieldInt("global_isTimeAdded", g.global_isTimeAdded);
    out.fieldInt("global_CountLaneClear", g.global_CountLaneClear);
    out.fieldInt("global_CountTimerUsed", g.global_CountTimerUsed);
    out.fieldInt("global_CountStarUsed", g.global_CountStarUsed);
    out.fieldInt("global_CountSplashUsed", g.global_CountSplashUsed);
}

void sharedFields(const GameScene& g, engine::FieldSink& out) {
    out.fieldBool("soundOn", g.soundOn);
    out.fieldBool("storeFromLives", g.storeFromLives);
    out.fieldInt("timerPowerPrice", g.timerPowerPrice);
    out.fieldInt("starPowerPrice", g.starPowerPrice);
    out.fieldInt("splashPowerPrice", g.splashPowerPrice);
    out.fieldInt("sameTilePowerPrice", g.sameTilePowerPrice);
    out.fieldBool("useTimerPower", g.useTimerPower);
    out.fieldBool("useSplashPower", g.useSplashPower);
    out.fieldBool("useStarPower", g.useStarPower);
    out.fieldBool("useSameTilePower", g.useSameTilePower);
    out.fieldInt("lastRoundScore", g.lastRoundScore);
    out.fieldInt("hintIndex", g.hintIndex);
    std::string order;
    for (int i = 0; i < 9; ++i) {
        if (i) order += ",";
        order += std::to_string(g.hintOrder[i]);
    }
    out.fieldString("hintOrder", order);
    out.fieldBool("roundInProgress", g.roundInProgress);
    out.fieldBool("pauseShown", g.pauseShown);
    engine::Label* label = g.livesLabel.get();
    out.fieldString("livesLabel", label ? label->getString() : std::string());
    out.fieldInt("elapsedSinceStart", g.elapsedSinceStart);
}

}  // namespace

void record(engine::FieldSink& out) {
    const GameScene* g = GameScene::sharedScene();
    if (!g) return;
    savedFields(*g, out);
    sharedFields(*g, out);
}

void round(engine::FieldSink& out) {
    const MySingleton& r = *MySingleton::sharedGameManager();
    out.fieldInt("roundScore", r.roundScore);
    out.fieldBool("inputEnabled", r.inputEnabled);
    out.fieldInt("roundMatchCount", r.roundMatchCount);
    out.fieldBool("playFromMenu", r.playFromMenu);
    out.fieldBool("backOverlayOpen", r.backOverlayOpen);
    out.fieldBool("quitPopupOpen", r.quitPopupOpen);
    out.fieldBool("menuBusy", r.menuBusy);
}

}  // namespace gamedump
