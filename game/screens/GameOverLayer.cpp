#include "game/screens/GameOverLayer.h"

GameOverLayer* GameOverLayer::create(long) { return engine::make<GameOverLayer>(); }
