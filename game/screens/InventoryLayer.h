// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class InventoryLayer : public engine::Layer {
public:
    static InventoryLayer* create();
};
