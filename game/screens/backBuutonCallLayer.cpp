#include "game/screens/backBuutonCallLayer.h"

backBuutonCallLayer* backBuutonCallLayer::create() { return engine::make<backBuutonCallLayer>(); }
