#include "game/screens/InappPurchaseLayer.h"

InappPurchaseLayer* InappPurchaseLayer::create() { return engine::make<InappPurchaseLayer>(); }
