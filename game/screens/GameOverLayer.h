// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class GameOverLayer : public engine::Layer {
public:
    static GameOverLayer* create(long score);
};
