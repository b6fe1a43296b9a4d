// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class backBuutonCallLayer : public engine::Layer {
public:
    static backBuutonCallLayer* create();
};
