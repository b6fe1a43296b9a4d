// Drawing helpers shared by the recipes: colours, shapes, glows and text.
// Everything works in the asset's own pixels, y down (cairo's space).
#pragma once
#include <cairo.h>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

constexpr double kPi = 3.14159265358979323846;

struct Col {
    double r = 0, g = 0, b = 0, a = 1;
    Col() = default;
    Col(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    Col alpha(double k) const { return {r, g, b, a * k}; }
    Col mix(const Col& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Col lighter(double t) const { return mix({1, 1, 1, a}, t); }
    Col darker(double t) const { return mix({0, 0, 0, a}, t); }
};

// "#rrggbb" or "#rrggbbaa"; named palette entries ("orange", "purple", ...).
Col parseCol(const std::string& s, Col def = {});
Col hex(unsigned rgb, double a = 1);

// The game's palette.
namespace pal {
inline const Col night = hex(0x140b2b), midnight = hex(0x0d1a3a), plum = hex(0x3b1b5e),
                 violet = hex(0x6b35a8), pumpkin = hex(0xf28a1e), ember = hex(0xd9531e),
                 ghost = hex(0x8ef5b0), slime = hex(0x52d273), moon = hex(0xf7efc9),
                 bone = hex(0xf2e6cf), gold = hex(0xffd34d), ink = hex(0x1a1026),
                 blood = hex(0xd3263a), sky = hex(0x4f8fe0);
}

void setCol(cairo_t* cr, const Col& c);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// n-pointed star path centred at (cx, cy); rotation in radians, 0 = a point up.
void starPath(cairo_t* cr, double cx, double cy, int n, double outer, double inner, double rot = 0);
// Fills the current path with a vertical gradient from top to bottom.
void fillVertical(cairo_t* cr, double y0, double y1, const Col& top, const Col& bottom, bool preserve = false);
// A soft radial glow, fully transparent at radius r.
void glow(cairo_t* cr, double cx, double cy, double r, const Col& c);
// The same glow stretched to an ellipse with radii rx, ry.
void glowEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, const Col& c);
void strokeCol(cairo_t* cr, const Col& c, double width, bool preserve = false);

// Deterministic noise for scattering stars, sparks and the like.
struct Rng {
    unsigned long long s;
    explicit Rng(unsigned long long seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    double next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return double((s >> 11) & ((1ULL << 53) - 1)) / double(1ULL << 53);
    }
    double range(double a, double b) { return a + (b - a) * next(); }
};
unsigned long long hashName(const std::string& s);

// Text in DejaVu Sans (bold by default).
struct TextStyle {
    double size = 20;
    bool bold = true;
    Col fill = pal::bone;
    Col outline = {0, 0, 0, 0};   // transparent: none
    double outlineWidth = 0;
    bool shadow = false;
    double maxWidth = 0;          // > 0: shrink the size until the text fits
};
void setFont(cairo_t* cr, double size, bool bold);
double textWidth(cairo_t* cr, const std::string& s, double size, bool bold);
// Draws `s` centred on (cx, cy) (the visual middle of capitals).
void textCentred(cairo_t* cr, const std::string& s, double cx, double cy, TextStyle st);
// Word-wrapped lines, each centred on cx, starting with the first line's middle at y0;
// '|' forces a break. Returns the y after the last line.
double textBlock(cairo_t* cr, const std::string& s, double cx, double y0, double width, TextStyle st,
                 double lineGap = 1.25);

// Night sky: gradient, stars, a moon; used by most backgrounds.
void nightSky(cairo_t* cr, int w, int h, const Col& top, const Col& bottom, unsigned long long seed,
              int stars, bool moon, double moonX = 360, double moonY = 130, double moonR = 48);
// Rolling hill silhouette from y at the given height with bumps.
void hills(cairo_t* cr, int w, int h, double y, double amp, const Col& c, unsigned long long seed);
// Bare tree silhouette rooted at (x, y), height h.
void deadTree(cairo_t* cr, double x, double y, double h, const Col& c, unsigned long long seed);
void gravestone(cairo_t* cr, double x, double y, double w, double h, const Col& c, bool cross);
// A glassy panel: dark fill, lit border, soft inner sheen.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Col& fill, const Col& border);

}  // namespace assetgen
