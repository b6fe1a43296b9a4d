#include "game/screens/AboutLayer.h"

AboutLayer* AboutLayer::create() { return engine::make<AboutLayer>(); }
