// The credits: a roll of credit pictures that rise and fade, one started
// every second, repeating without end, and a back button.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class AboutLayer : public engine::Layer, public GameScreen {
public:
    static AboutLayer* create();
    void initLayer();
    void loadAboutLayer();

    // Every 1 s: the next step of the roll, by creditCounter.
    void CreditDisplay(float dt);
    void CreditResetDis();
    void onBack(engine::Ref* sender);
    void backKeyPressed() override;

    int creditCounter = 1;  // the next credit step, 1 to 20
    float yOffset = 0;      // 27 on tall windows, else 0
    engine::Weak<engine::Sprite> lastCredit;
    engine::Sprite* background = nullptr;

    static constexpr int kPictures = 17;   // pictures per roll
    static constexpr int kLastStep = 20;   // steps per roll, pauses included

private:
    void startPicture(int number, float y, bool rises, bool tall);
};
