// Placeholder until the screen is built.
#pragma once
#include "engine/engine.h"

class SettingLayer : public engine::Layer {
public:
    static SettingLayer* create();
};
