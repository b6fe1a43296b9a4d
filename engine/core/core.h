// engine/core: reference counting, geometry, the director and its fixed step,
// timers, the wall clock, the C-library random source and the log.
//
//   engine::Director& d = engine::Director::get();
//   d.runWithScene(scene);
//   for (;;) d.step();          // one step = 1/60 s of game time
//
// Depends on nothing outside the standard library.
#pragma once
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/draw_list.h"
#include "engine/core/fields.h"
#include "engine/core/geometry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/scheduler.h"
#include "engine/core/texture.h"
