// The store: a gold-bricks tab and a lives tab. On the lives tab gold bricks
// buy 10 lives (5 bricks) or infinite lives (100 bricks); short of bricks, the
// store switches to the bricks tab. Back always leads to the main menu.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class InappPurchaseLayer : public engine::Layer, public GameScreen {
public:
    static InappPurchaseLayer* create();
    void initLayer();

    void showBricksWindow(engine::Ref* sender);
    void showLifeWindow(engine::Ref* sender);
    void buy(engine::Ref* sender);
    void onBack(engine::Ref* sender);
    void backKeyPressed() override;
    void effectEnd();
    void effectEndInfinite();

    engine::Sprite* background = nullptr;
    bool bricksTabShown = false;
    float yOffset = 0;   // 27 on tall windows, else 0

    // Child tags: each tab's elements lie in a range of their own.
    static constexpr int kBricksFirst = 100, kBricksLast = 110;
    static constexpr int kLivesFirst = 200, kLivesLast = 206;
    static constexpr int kBackTag = 113;
    static constexpr int kLivesMessageTag = 1000, kInfiniteMessageTag = 1001;
    // Item tags of the two offers.
    static constexpr int kTenLives = 5, kInfiniteLives = 6;
    static constexpr int kTenLivesPrice = 5, kInfiniteLivesPrice = 100;

private:
    void removeTags(int first, int last);
    void showMessage(const char* text, float y, int tag, void (InappPurchaseLayer::*done)());
};
