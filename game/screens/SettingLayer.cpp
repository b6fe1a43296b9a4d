#include "game/screens/SettingLayer.h"

SettingLayer* SettingLayer::create() { return engine::make<SettingLayer>(); }
