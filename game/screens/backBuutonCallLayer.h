// The quit confirmation the main menu puts up on the back key: Yes ends the
// app, No closes the popup. It takes no touches or back key itself; its two
// buttons take their own touches.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class backBuutonCallLayer : public engine::Layer, public GameScreen {
public:
    static backBuutonCallLayer* create();
    void initLayer();
    void loadData();

    void onYes(engine::Ref* sender);
    void onNo(engine::Ref* sender);
};
