// engine/render: draws a DrawList (core/draw_list.h) with SDL2's renderer,
// into a window or an offscreen surface that can be saved as PNG.
//
// (Interface owned by the render module; see render.cpp.)
#pragma once
#include "engine/core/core.h"
