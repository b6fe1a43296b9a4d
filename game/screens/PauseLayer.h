// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class PauseLayer : public engine::Layer {
public:
    static PauseLayer* create();
};
