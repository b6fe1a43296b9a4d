#include "game/shell/GameScene.h"
#include "game/shell/PlayerRecord.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>

#include "game/board/InGameMainLayer.h"
#include "game/screens/MenuLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/shell/MySingleton.h"
#include "game/shell/Screens.h"
#include "game/shell/Timer.h"

GameScene* GameScene::sharedInstance = nullptr;

namespace {

const char* const kPreloadedEffects[] = {
    "Sounds/MATCH 3 BOMBER.mp3",
    "Sounds/MATCH 3 SAME TILE REMOVER.mp3",
    "Sounds/MATCH 3 SPLASH BOMB OPT 1.mp3",
    "Sounds/MATCH 3 SUPER TILE.mp3",
    "Sounds/MATCH 3 TILE BLAST 1.mp3",
    "Sounds/MATCH 3 SUPER TILE.mp3",
    "Sounds/MATCH 3 TILE BLAST 1.mp3",
    "Sounds/MATCH 3 GAME OVER MUSIC.mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 1 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 2 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 3 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 4 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 5 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 6 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 7 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 8 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 9 NEW .mp3",
    "Sounds/MATCH 3 MUSICAL NOTE 10 NEW .mp3",
    "Sounds/MATCH 3 BUTTON.mp3",
    "Sounds/MATCH 3 STAR REMOVAL.mp3",
    "Sounds/MATCH 3 INSANE BONUS FOR APPROVAL OPT 1.mp3",
    "Sounds/MATCH 3 TIME OVER INDICATION .mp3",
    "Sounds/MATCH 3 LANE CLEANER .mp3",
    "Sounds/MATCH 3 LIFE GAIN 3 BELL.mp3",
    "Sounds/MATCH 3 BEGNING_HEART_PLAY_FX.mp3",
    "Sounds/MATCH 3 HIGH SCORE OPT 2.mp3",
};

constexpr unsigned kLifePeriod = 180;  // seconds per life
constexpr int kHintCount = 9;
const char* const kBellSound = "Sounds/MATCH 3 LIFE GAIN 3 BELL.mp3";
const char* const kButtonSound = "Sounds/MATCH 3 BUTTON.mp3";
const char* const kLivesFont = "tahomabd.ttf";
constexpr float kLivesFontSize = 13;
constexpr float kSplashSeconds = 3.0f;
const char* const kSplashImage = "logo-screen.png";
constexpr int kSplashZ = 200;
// What each screen shows, decoded on a thread before it comes, so that no
// switch waits for them (the menu's sheets alone took a frame of 150 ms, a
// 2x background takes 30 ms). Each list is asked for when its screen may be
// next, not all at once: at 2x the lists are over 100 MB of pixels, and the
// textures of the screen shown are held meanwhile. The splash asks for the
// menu's; the menu for its own screens'; Play for the round's (the dust plays
// for a second first); the board, once dealt, for insane mode's and the
// pause's; the pause and the results, from their first frames, for another
// round's and the menu's (no instructions then); time-up for the results' (the caption and
// the flying tiles take three seconds).
const std::vector<std::string> kMenuPictures = {
    "menu.png", "BG.png", "menu_namechange_bg.png", "fog.png", "LIFE_meter_Full.png", "dust.png"};
// What the menu shows later: Play's dust, its own screens (settings,
// instructions, credits, inventory, store).
const std::vector<std::string> kMenuScreenPictures = {
    "dust.png", "settings_bg.png", "screen_inst_y01.png", "credits_bg.png", "invetory_screen_bg_y01.png",
    "blackBGStore.png", "shop_bg.png"};
// A round's start shows the hint over a dark backdrop (after the
// instructions, from the menu); the hint's own picture is added.
const std::vector<std::string> kRoundPictures = {
    "ingame_bg.png", "howtoplay_popup.png", "skip_btn.png", "skip_ro.png", "In_Game.png",
    "character_pumpkin.png", "glowNew.png", "blackBGStore.png"};
const std::vector<std::string> kAnotherRoundPictures = {
    "ingame_bg.png", "In_Game.png", "character_pumpkin.png", "glowNew.png", "blackBGStore.png"};
// The pause's buttons are frames of the menu's sheet.
const std::vector<std::string> kInPlayPictures = {"insane_effect1.png", "insane_effect2.png",
                                                  "gamepause_bg.png", "menu.png"};
// The results' buttons are frames of the menu's sheet.
const std::vector<std::string> kResultsPictures = {
    "time-up_bg.png", "menu.png", "Star_Effect.png", "new_lvl_bar_bg copy.png", "lvl_bar1p.png",
    "LIFE_meter_Full.png", "level_popup.png"};
// A screen asks once what it has just added has drawn: an ask lets go of
// what the one before it asked for and was not taken yet.
constexpr float kDecodeAheadDelay = 0.1f;

engine::SettingsStore& settings() { return engine::Director::get().store(); }

// Whole seconds from `from` to `to`; 0 when the clock reads earlier.
unsigned wholeSecondsBetween(double from, double to) {
    double d = to - from;
    if (!(d > 0)) return 0;
    if (d >= static_cast<double>(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned>(d);
}

std::string livesText(int lives) {
    char text[32];
    std::snprintf(text, sizeof text, "x %d", lives);
    return text;
}

}  // namespace

engine::Scene* GameScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // Made through the pool: the scene's child list is the only owner.
    scene->addChild(engine::make<GameScene>());
    return scene;
}

GameScene* GameScene::sharedScene() { return sharedInstance; }

GameScene::GameScene() {
    readGameData();
    // The menu's fog draws before any round has seeded: each launch second
    // gets its own.
    engine::seedRand48(static_cast<uint64_t>(static_cast<int64_t>(Timer::getCurrentTimeFromTimer())));

    soundOn = true;
    // The focus of keys and gamepad in ghost green, apart from the art's gold.
    engine::Director::get().input().focus().setRingColor(kFocusColour);
    storeFromLives = false;
    pauseShown = false;
    roundInProgress = false;
    timerPowerPrice = 350;
    starPowerPrice = 400;
    splashPowerPrice = 500;
    sameTilePowerPrice = 600;

    engine::AudioService& audio = engine::Director::get().audio();
    for (const char* effect : kPreloadedEffects) audio.preloadEffect(effect);

    sharedInstance = this;

    engine::Label* label = global_InfiniteLife
                               ? engine::Label::create("8", kLivesFont, kLivesFontSize)
                               : engine::Label::create(livesText(global_Life), kLivesFont,
                                                       kLivesFontSize);
    if (global_InfiniteLife) label->setRotation(90);
    keepLivesLabel(label);

    flashLayer();

    useTimerPower = false;
    useSplashPower = false;
    useStarPower = false;
    useSameTilePower = false;
    hintIndex = 0;

    loadHintIndexArray();
    resetGameData();
    readGameData();
    CalculateLivesAccordingToStoredTime();
}

GameScene::~GameScene() {
    if (sharedInstance == this) sharedInstance = nullptr;
}

void GameScene::keepLivesLabel(engine::Label* label) {
    // A label no screen shows is held here, so the handle stays readable.
    ownLivesLabel_ = label;
    livesLabel = label;
}

// ---- Screens ----

void GameScene::addMenuLayer(engine::Ref* sender) {
    engine::log("---------- inside load menu layer");
    removeAllChildren(true);
    addChild(MenuLayer::create());
}

void GameScene::addGameLayer(engine::Ref* sender) {
    removeAllChildren(true);
    addChild(InGameMainLayer::initGame());
}

void GameScene::decodeAhead(Next next) {
    std::vector<std::string> names;
    auto add = [&names](const std::vector<std::string>& list) { names.insert(names.end(), list.begin(), list.end()); };
    switch (next) {
    case Next::MenuScreens: add(kMenuScreenPictures); break;
    case Next::Round:
        add(kRoundPictures);
        names.push_back(nextHintPicture());
        break;
    case Next::InPlay: add(kInPlayPictures); break;
    case Next::Results: add(kResultsPictures); break;
    case Next::FromPause:
    case Next::FromResults:
        names.push_back(next == Next::FromPause ? "gamepause_bg.png" : "level_popup.png");
        [[fallthrough]];
    case Next::RoundOrMenu:
        // Another round's first: it is the likelier.
        add(kAnotherRoundPictures);
        names.push_back(nextHintPicture());
        add(kMenuPictures);
        break;
    }
    decodeAhead(names, next == Next::FromPause);
}

std::string GameScene::nextHintPicture() const {
    int index = hintIndex >= 0 && hintIndex <= 8 ? hintIndex : 0;
    char name[32];
    std::snprintf(name, sizeof name, "popup%d.png", hintOrder[index]);
    return name;
}

void GameScene::decodeAhead(const std::vector<std::string>& next, bool now) {
    // Only the latest screen's ask goes out: a switch before the delay ends
    // must not bring back the list of the screen it left.
    if (!engine::TextureCache::get().prefetching()) return;
    uint64_t ask = ++decodeAheadAsks_;
    if (now) {
        engine::TextureCache::get().prefetch(next);
        return;
    }
    auto send = [this, ask, next] {
        if (ask == decodeAheadAsks_) engine::TextureCache::get().prefetch(next);
    };
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kDecodeAheadDelay), engine::CallFunc::create(send)}));
}

void GameScene::AddMenu() { addMenuLayer(nullptr); }

void GameScene::flashLayer() {
    engine::log("i m in splash layer function");
    engine::Sprite* logo = engine::Sprite::create(kSplashImage);
    engine::Size win = engine::Director::get().winSize();
    logo->setPosition(win.width / 2, win.height / 2);
    addChild(logo, kSplashZ);
    ++decodeAheadAsks_;
    engine::TextureCache::get().prefetch(kMenuPictures);
    logo->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kSplashSeconds), engine::CallFunc::create(this, &GameScene::AddMenu)}));
}

static const gamescreens::ListedName splash("Splash", 10);

bool GameScene::splashShown() const {
    for (const engine::Node* child : getChildren())
        if (child->imageName() == kSplashImage) return true;
    return false;
}

void GameScene::playButtonSound() {
    playEffect(kButtonSound);
}

void GameScene::playEffect(const char* name) {
    if (soundOn) engine::Director::get().audio().playEffect(name);
}

float GameScene::tallWindowOffset() {
    return engine::Director::get().winSize().height > 820 ? 27.0f : 0.0f;
}

// ---- The player record ----

namespace {

void storeField(engine::SettingsStore& s, const RecordField& f, int64_t value) {
    if (f.type == RecordField::Type::Bool)
        s.setBool(f.key, value != 0);
    else
        s.setInt(f.key, value);
}

}  // namespace

void GameScene::writeGameData() {
    engine::SettingsStore& s = settings();
    for (const RecordField& f : kRecordFields) storeField(s, f, f.stored(*this));
    s.flush();
}

void GameScene::readGameData() {
    engine::SettingsStore& s = settings();
    if (s.getInt("GameRounds", 0) == 0) {
        initGameData();
    } else {
        for (const RecordField& f : kRecordFields)
            f.load(*this, f.type == RecordField::Type::Bool ? s.getBool(f.key, false) : s.getInt(f.key, 0));
        // A level below the first is not a level the game can show or raise.
        if (global_CurrentLevel < 1) global_CurrentLevel = 1;
    }
    engine::log("-----Read Data Sucessful----- global_TotalCoins : %d", global_TotalCoins);
}

void GameScene::initGameData() {
    engine::SettingsStore& s = settings();
    const double now = Timer::getCurrentTimeFromTimer();
    for (const RecordField& f : kRecordFields) {
        if (f.type == RecordField::Type::Seconds) {
            f.load(*this, 0);
            this->*f.secondsField = now;
            storeField(s, f, f.stored(*this));
        } else {
            f.load(*this, f.firstRun);
            storeField(s, f, f.firstRun);
        }
    }
    s.flush();

    // The store keeps "GameRounds" 0 until the first save, so every read
    // until then starts the record afresh.
    global_GameRounds = 1;
    engine::log("GAME DATA INIT : start Time : %f", Timer::getCurrentTimeFromTimer());
}

void GameScene::resetGameData() { settings().flush(); }

void GameScene::loadHintIndexArray() {
    for (int i = 0; i < kHintCount; ++i) hintOrder[i] = -1;
    int filled = 0;
    for (int hint = 1; hint <= kHintCount; ++hint) {
        bool known = false;
        for (int i = 0; i < filled; ++i)
            if (hintOrder[i] == hint) known = true;
        if (!known) hintOrder[filled++] = hint;
    }
    for (int i = 0; i < kHintCount; ++i) engine::log("Index %d Value %d", i, hintOrder[i]);
}

// ---- Lives ----

void GameScene::CalculateLivesAccordingToStoredTime() {
    double now = Timer::getCurrentTimeFromTimer();
    elapsedSinceStart = wholeSecondsBetween(global_StartTime, now);
    if (global_Life >= kLifeCap) return;

    // A clock set back before the reference leaves the reference alone, so
    // setting the clock back and forth again loses no part of a period.
    if (now >= global_StartTime) global_StartTime = now - (elapsedSinceStart % kLifePeriod);
    unsigned gained = elapsedSinceStart / kLifePeriod;
    global_Life += static_cast<int>(gained);
    if (gained == 1) playEffect(kBellSound);
    if (global_Life > kLifeCap) global_Life = kLifeCap;

    if (!livesLabel) keepLivesLabel(engine::Label::create(livesText(global_Life), kLivesFont,
                                                          kLivesFontSize));
    livesLabel->setString(livesText(global_Life));
    writeGameData();
}

void GameScene::spendLife() {
    if (global_InfiniteLife) return;
    // Regeneration counts from the moment a full stock is first broken.
    if (global_Life == kLifeCap) global_StartTime = Timer::getCurrentTimeFromTimer();
    global_Life -= 1;
    writeGameData();
    readGameData();
}

// ---- App notifications ----

void GameScene::enterBackground() {
    engine::Director::get().stopAnimation();
    engine::Director::get().audio().pauseBackgroundMusic();
}

void GameScene::enterForeground() {
    engine::Director& director = engine::Director::get();
    director.startAnimation();
    director.audio().resumeBackgroundMusic();
    if (!roundInProgress) return;

    director.audio().resumeBackgroundMusic();
    MySingleton* round = MySingleton::sharedGameManager();
    round->backOverlayOpen = true;
    round->inputEnabled = false;
    addChild(PauseLayer::create());
    pauseShown = true;
    roundInProgress = false;
    director.pause();
}
