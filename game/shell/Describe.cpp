// Player record and round state parts of the state dump.
#include "game/shell/Describe.h"

#include <string>

#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"
#include "game/shell/PlayerRecord.h"

namespace gamedump {

namespace {

void savedFields(const GameScene& g, engine::FieldSink& out) {
    // Going through the record's own table keeps the dump in the saved order and picks up new rows
    // by itself. Each row sets just the member pointer that matches its type and leaves the other
    // two null, so the type must be checked before a pointer is used.
    for (const RecordField& f : kRecordFields) {
        switch (f.type) {
        case RecordField::Type::Int: out.fieldInt(f.name, g.*f.intField); break;
        case RecordField::Type::Bool: out.fieldBool(f.name, g.*f.boolField); break;
        // Written from the field itself, not through stored(), so a fraction of a second held in
        // memory is not cut off here.
        case RecordField::Type::Seconds: out.fieldFloat(f.name, g.*f.secondsField); break;
        }
    }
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
    // Joins the nine entries into one field, with a comma before each but the first: an order of 1
    // to 9 reads "1,2,3,4,5,6,7,8,9".
    for (int i = 0; i < 9; ++i) {
        if (i) order += ",";
        order += std::to_string(g.hintOrder[i]);
    }
    out.fieldString("hintOrder", order);
    out.fieldBool("roundInProgress", g.roundInProgress);
    out.fieldBool("pauseShown", g.pauseShown);
    // The handle is weak, so it is read once and tested: a label that is gone gives an empty
    // string, and the field is still written.
    engine::Label* label = g.livesLabel.get();
    out.fieldString("livesLabel", label ? label->getString() : std::string());
    out.fieldInt("elapsedSinceStart", g.elapsedSinceStart);
}

}  // namespace

void record(engine::FieldSink& out) {
    const GameScene* g = GameScene::sharedScene();
    // With no GameScene nothing is written, not even default values.
    if (!g) return;
    savedFields(*g, out);
    sharedFields(*g, out);
}

void round(engine::FieldSink& out) {
    // The singleton is made on first use, so this dump works without a GameScene and then shows
    // the starting values.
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
