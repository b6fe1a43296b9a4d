// Everything the game takes from the engine.
#pragma once
#include "engine/action/action.h"
#include "engine/asset/asset.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"
