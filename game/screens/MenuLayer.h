// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class MenuLayer : public engine::Layer {
public:
    static MenuLayer* create();
};
