// The power-up screen: for each of the four power-ups (timer, star, splash,
// same-tile remover) either how to unlock it (gold bricks, a usage count or
// a level) or, once unlocked, its price per round in coins and a use button.
// Two pages of two rows; the pressed item's tag (1 to 4) tells which power-up.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class InventoryLayer : public engine::Layer, public GameScreen {
public:
    static InventoryLayer* create();
    // Builds the whole screen for the current page; also rebuilds after an unlock.
    void loadInventoryLayer();

    void ShowSubLayer1(engine::Ref* sender);
    void ShowSubLayer2(engine::Ref* sender);
    void onBuyPowerUps(engine::Ref* sender);
    void onUsePowerUps(engine::Ref* sender);
    void onInappPurchase(engine::Ref* sender);
    void onInappPurchaseFromLife(engine::Ref* sender);
    void onBack(engine::Ref* sender);
    void backKeyPressed() override;

    engine::Sprite* background = nullptr;
    bool secondPageShown = false;
    engine::Label* bricksLabel = nullptr;
    engine::Label* coinsLabel = nullptr;

    // Page switches remove the other page's elements by these tag ranges.
    static constexpr int kPage2First = 78, kPage2Last = 122;
    static constexpr int kPage1First = 30, kPage1Last = 79;
    static constexpr int kBackTag = 130;

private:
    void addPowerUpRow(int index);
    void addLockedRow(int index);
    void addUnlockedRow(int index);
    void addTopBar();
};
