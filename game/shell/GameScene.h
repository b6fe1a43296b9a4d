// The root layer that hosts every screen, and the holder of the player
// record: the nineteen saved fields and the state the screens share.
#pragma once
#include "engine/engine.h"

class GameScene : public engine::Layer {
public:
    // The keyboard and gamepad focus: the buttons' ring and the board cursor.
    static constexpr engine::Color3B kFocusColour{140, 255, 170};
    // The most lives a player holds.
    static constexpr int kLifeCap = 10;
    // A scene whose only child is the one GameScene.
    static engine::Scene* scene();
    static GameScene* sharedScene();
    GameScene();
    ~GameScene() override;

    // Screen switching: both remove every child with clean-up first.
    void addMenuLayer(engine::Ref* sender);
    void addGameLayer(engine::Ref* sender);
    void AddMenu();
    void flashLayer();
    // Has what comes next decoded on a thread before it shows (a window
    // only; nothing changes headless): the menu's own screens (from the
    // menu), a round (Play), insane mode and the pause (the dealt board),
    // the results (time-up), another round without instructions or the menu
    // (the filled results bar; from the results' first frames, with the
    // level-up picture still to come; from the pause, asked at once with
    // its own picture, as no action runs while it is up).
    enum class Next { MenuScreens, Round, InPlay, Results, RoundOrMenu, FromResults, FromPause };
    void decodeAhead(Next next);
    // The hint picture the next round's start shows.
    std::string nextHintPicture() const;
    // The splash is up (flashLayer's picture, until the menu replaces it).
    bool splashShown() const;
    void playButtonSound();
    // Plays a sound effect unless the sound is off: every effect goes here.
    void playEffect(const char* name);
    // What most screens add to their vertical positions (their yOffset): 27
    // points on windows taller than 820 points, else 0.
    static float tallWindowOffset();

    // The player record.
    void writeGameData();
    void readGameData();
    void resetGameData();
    void loadHintIndexArray();

    // Lives.
    void CalculateLivesAccordingToStoredTime();
    // Spends the life a round start costs (no check that one is left).
    void spendLife();

    // App notifications.
    void enterBackground();
    void enterForeground();

    // Saved fields, in the order they are written and read (their keys,
    // types and first-run values: kRecordFields in PlayerRecord.h).
    int global_GameRounds = 0;
    int global_CurrentLevel = 0;
    int global_HighScore = 0;
    int global_TotalStar = 0;
    int global_CurrentLevelStarCount = 0;
    int global_TotalCoins = 0;
    int global_GoldBricks = 0;
    bool global_InfiniteLife = false;
    bool global_TimerBonus = false;
    bool global_SplashBonus = false;
    bool global_StarBonus = false;
    bool global_DestroyerBonus = false;
    int global_Life = 0;
    double global_StartTime = 0;   // whole seconds since the epoch
    int global_isTimeAdded = 0;
    int global_CountLaneClear = 0;
    int global_CountTimerUsed = 0;
    int global_CountStarUsed = 0;
    int global_CountSplashUsed = 0;

    // Shared state, not saved.
    bool soundOn = true;
    bool storeFromLives = false;
    int timerPowerPrice = 350, starPowerPrice = 400, splashPowerPrice = 500, sameTilePowerPrice = 600;
    bool useTimerPower = false, useSplashPower = false, useStarPower = false, useSameTilePower = false;
    int lastRoundScore = 0;
    int hintIndex = 0;
    int hintOrder[9] = {};
    bool roundInProgress = false;
    bool pauseShown = false;
    // The lives text of the screen showing lives now; reads empty once that
    // label is gone.
    engine::Weak<engine::Label> livesLabel;
    unsigned int elapsedSinceStart = 0;

private:
    static GameScene* sharedInstance;
    // Writes the first-run record to the store and memory.
    void initGameData();
    // Makes `label` the lives label and holds it while no screen does.
    void keepLivesLabel(engine::Label* label);
    void decodeAhead(const std::vector<std::string>& next, bool now);
    engine::RefPtr<engine::Label> ownLivesLabel_;
    uint64_t decodeAheadAsks_ = 0;   // decodeAhead() calls, so a late one is dropped
};
