// engine/core: reference counting, geometry, timers, the loop's state, the
// wall clock, the C-library random source and the log.
//
// Depends on nothing outside the standard library. The director, which
// drives the modules built on core, sits above them in engine/director.
#pragma once
#include "engine/core/clock.h"
#include "engine/core/loop.h"
#include "engine/core/draw_list.h"
#include "engine/core/fields.h"
#include "engine/core/geometry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/scheduler.h"
#include "engine/core/texture.h"
