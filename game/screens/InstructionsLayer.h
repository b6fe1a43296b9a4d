// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class InstructionsLayer : public engine::Layer {
public:
    static InstructionsLayer* create();
};
