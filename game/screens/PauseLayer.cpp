#include "game/screens/PauseLayer.h"

PauseLayer* PauseLayer::create() { return engine::make<PauseLayer>(); }
