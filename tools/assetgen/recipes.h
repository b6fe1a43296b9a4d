// The drawing routines a manifest entry names as its recipe.
#pragma once
#include <cairo.h>
#include <map>
#include <string>
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/paint.h"

namespace assetgen {

// Draws entry `e` on a transparent surface of e.width x e.height.
using Recipe = void (*)(cairo_t* cr, const Entry& e, int w, int h);
using RecipeMap = std::map<std::string, Recipe>;

void addTileRecipes(RecipeMap& m);
void addUiRecipes(RecipeMap& m);
void addSceneRecipes(RecipeMap& m);
void addEffectRecipes(RecipeMap& m);

// The four Wisplings: 1 red flame imp, 2 grey ghost, 3 brown gourd, 4 purple bat.
// Drawn centred on (cx, cy); scale 1 fills a 62-pixel tile. `phase` 0..1 animates.
void wispling(cairo_t* cr, int colour, double cx, double cy, double scale, double phase);
// Body colour of a Wispling (light, dark).
Col wisplingLight(int colour);
Col wisplingDark(int colour);
// A 62x62 super tile of a colour drawn with its top-left at the origin.
void drawSuperTile(cairo_t* cr, int colour);
// The plain back of a board cell, w x h with its top-left at the origin.
void drawCellBack(cairo_t* cr, int w, int h);
// "r", "b", "y", "p" -> 1..4
int colourIndex(const std::string& letter);

// Small pictograms shared by buttons, tiles and panels, centred, about 2r across.
void iconBrick(cairo_t* cr, double cx, double cy, double r);
void iconCoin(cairo_t* cr, double cx, double cy, double r);
void iconHeart(cairo_t* cr, double cx, double cy, double r);
void iconClock(cairo_t* cr, double cx, double cy, double r, bool plus2);
void iconStar8(cairo_t* cr, double cx, double cy, double r);
void iconCross4(cairo_t* cr, double cx, double cy, double r);
void iconSplash(cairo_t* cr, double cx, double cy, double r, const Col& c, bool label16);
void iconTarget(cairo_t* cr, double cx, double cy, double r, int colour);
void iconBomb(cairo_t* cr, double cx, double cy, double r);
void iconPumpkin(cairo_t* cr, double cx, double cy, double r, double light = 1);
void iconGhost(cairo_t* cr, double cx, double cy, double r, const Col& c);
// One named pictogram: brick coin heart clock star8 cross4 splash target bomb pumpkin ghost
// lock skull cog speaker mute pause play left right close plus music.
void iconNamed(cairo_t* cr, const std::string& name, double cx, double cy, double r);

}  // namespace assetgen
