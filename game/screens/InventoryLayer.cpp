#include "game/screens/InventoryLayer.h"

InventoryLayer* InventoryLayer::create() { return engine::make<InventoryLayer>(); }
