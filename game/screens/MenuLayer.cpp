#include "game/screens/MenuLayer.h"

MenuLayer* MenuLayer::create() { return engine::make<MenuLayer>(); }
