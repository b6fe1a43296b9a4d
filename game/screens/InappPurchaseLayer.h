// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class InappPurchaseLayer : public engine::Layer {
public:
    static InappPurchaseLayer* create();
};
