// The instructions: three pages with left and right arrows, and a back button.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class InstructionsLayer : public engine::Layer, public GameScreen {
public:
    static InstructionsLayer* create();
    void initLayer();
    void loadMainHelpScreen();

    void onRight(engine::Ref* sender);
    void onLeft(engine::Ref* sender);
    void onBack(engine::Ref* sender);
    void backKeyPressed() override;

    engine::Sprite* pages[3] = {};
    engine::Menu* leftArrow = nullptr;
    engine::Menu* rightArrow = nullptr;
    int pageIndex = 0;     // the page shown, 0 to 2
    float yOffset = 0;     // 27 on tall windows, else 0
    engine::Sprite* background = nullptr;

private:
    void showPage();
};
