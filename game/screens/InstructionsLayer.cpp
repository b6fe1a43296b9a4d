#include "game/screens/InstructionsLayer.h"

InstructionsLayer* InstructionsLayer::create() { return engine::make<InstructionsLayer>(); }
