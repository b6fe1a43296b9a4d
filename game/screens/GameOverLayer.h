// The results screen over the finished round: settles the round into the
// player record (coins, high score, stars towards the next level, level-up
// bricks and unlocks), animates the level bar, then offers play again, main
// menu, inventory, store and sharing the score. The level thresholds live
// here too.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class m9Animation;

class GameOverLayer : public engine::Layer, public GameScreen {
public:
    // The life and power-up popups over this screen.
    void popupsShown(std::set<std::string>& out) const override;
    static GameOverLayer* create(long score);
    void initLayer(long score);

    void LoadActualGameOverLayer();
    void progressBarIncrement(float dt);
    void LevelUpDigDone();
    void tick(float dt);

    void onRetryGame(engine::Ref* sender);
    void onMainMenu(engine::Ref* sender);
    void onInventory(engine::Ref* sender);
    void onInappPurchase(engine::Ref* sender);
    void onFacebookShare(engine::Ref* sender);
    void onTwitterShare(engine::Ref* sender);
    void backKeyPressed() override;

    // The popups of play again.
    void showLifeOverPopup();
    void showLifeLessPopup();
    void showPurchasePowerPopup();
    void onUsePowerUps(engine::Ref* sender);
    void onPlayFromPopUp(engine::Ref* sender);
    void onClosePopUp(engine::Ref* sender);
    void onInAppPurchaseFromPopUpLife(engine::Ref* sender);
    void onInAppPurchaseFromLife(engine::Ref* sender);

    static constexpr int kLevels = 100;
    // Stars needed to clear a level; levels outside 1..100 read the nearest end.
    int thresholdFor(int level) const;
    // The share text for a score, bounded to the 300-byte buffer.
    static void shareMessage(int score, char (&out)[300]);

    float yOffset = 0;
    int levelThreshold[kLevels] = {};    // level 1 first
    engine::Label* levelLabel = nullptr;
    engine::Weak<engine::Label> coinsLabel;
    bool popupOpen = false;
    bool buttonsEnabled = false;
    float barStart = 0;
    int barTarget = 0;
    int barCounter = 0;
    engine::Vec2 barPoint;               // y without yOffset
    int barZ = 11;
    bool barWrapped = false;
    bool levelUpReached = false;
    // The settlement raised the level: the bar wraps even when its rounded
    // 80ths do not pass the end.
    bool levelRaised = false;
    int bricksReward = 0;
    engine::Weak<engine::ImageButton> useButtons[4];   // by power-up number - 1
    engine::Weak<m9Animation> powerAnimation;

private:
    bool acceptsPresses() const { return !popupOpen && buttonsEnabled; }
    void fillLevelThresholds();
    void unlockByUsage();
    void settleStars(int earned);
    void addBar(int held, int earned);
    void addLabels(int earned);
    void addButtons();
    void wrapBar();
    void showLevelPopup();
    void addFullMeter();
    void leaveToMenu();
};
