// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class AboutLayer : public engine::Layer {
public:
    static AboutLayer* create();
};
