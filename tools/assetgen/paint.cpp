/*
 * Draws the shapes, text and scenery of the generated art on a cairo context. The small helpers
 * for colours, paths and gradients come first, and the larger scenes and panels are built from
 * them. roundRect and starPath only add a path, which the caller then fills or strokes, while the
 * other drawing routines paint at once. Colour, line width and font often stay changed on the
 * context afterwards, so callers set their own before drawing. Random details come from generators
 * seeded by the caller, and the order of the draws is part of the picture.
 */
#include "tools/assetgen/paint.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace assetgen {

Col hex(unsigned rgb, double a) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

// Tries a name first, then '#' and hex digits; an empty string or an unknown word gives def. The
// empty test must come before s[0] is looked at.
Col parseCol(const std::string& s, Col def) {
    static const std::map<std::string, Col> named = {
        {"orange", pal::pumpkin}, {"purple", pal::violet}, {"green", pal::slime},
        {"blue", pal::sky},       {"red", pal::blood},     {"gold", pal::gold},
        {"grey", hex(0x7a7f99)},  {"ghost", pal::ghost},   {"bone", pal::bone},
        {"night", pal::night},    {"teal", hex(0x2fb8a8)}, {"ink", pal::ink},
        {"white", hex(0xffffff)}, {"black", hex(0x000000)}, {"yellow", hex(0xffe14a)},
        {"brown", hex(0xb07a3a)},
    };
    if (s.empty()) return def;
    auto it = named.find(s);
    if (it != named.end()) return it->second;
    if (s[0] != '#') return def;
    unsigned v = std::strtoul(s.c_str() + 1, nullptr, 16);
    // Nine characters mean the last two digits are alpha: "#ff800080" splits into colour 0xff8000
    // and alpha 128/255, about 0.5.
    if (s.size() == 9) return hex(v >> 8, (v & 255) / 255.0);
    return hex(v);
}

void setCol(cairo_t* cr, const Col& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap, so a 40x20 box gets
    // at most 10.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path cairo would join the first arc to any current point. The straight
    // edges need no calls, as each arc is linked to the end of the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, int n, double outer, double inner, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        // y grows downwards, so -kPi / 2 puts the first outer tip straight up when rot is 0. Tips
        // and notches alternate every kPi / n, which is 36 degrees for n = 5.
        double a = rot - kPi / 2 + i * kPi / n;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Fills the current path; beyond y0 and y1 the end colours simply continue. With preserve the path
// survives for a following stroke.
void fillVertical(cairo_t* cr, double y0, double y1, const Col& top, const Col& bottom, bool preserve) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    if (preserve) cairo_fill_preserve(cr);
    else cairo_fill(cr);
    // The context holds its own reference to the pattern, so ours can be dropped here.
    cairo_pattern_destroy(p);
}

// Expects no open path, since the arc would be joined to its current point. The last stop keeps
// the colour and drops only alpha, so the rim fades without darkening.
void glow(cairo_t* cr, double cx, double cy, double r, const Col& c) {
    if (r <= 0) return;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 0.35, c.r, c.g, c.b, c.a * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void glowEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, const Col& c) {
    // A zero scale would put the cairo context into an error state that blocks all later drawing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    glow(cr, 0, 0, 1, c);
    cairo_restore(cr);
}

void strokeCol(cairo_t* cr, const Col& c, double width, bool preserve) {
    setCol(cr, c);
    cairo_set_line_width(cr, width);
    if (preserve) cairo_stroke_preserve(cr);
    else cairo_stroke(cr);
}

unsigned long long hashName(const std::string& s) {
    unsigned long long h = 1469598103934665603ULL;
    // The unsigned char keeps bytes above 127 the same on platforms where char is signed; overflow
    // wraps, as unsigned arithmetic defines.
    for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ULL;
    return h;
}

void setFont(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Measures the advance, not the inked width, and leaves the font selected on the context.
double textWidth(cairo_t* cr, const std::string& s, double size, bool bold) {
    setFont(cr, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    return ext.x_advance;
}

void textCentred(cairo_t* cr, const std::string& s, double cx, double cy, TextStyle st) {
    if (st.maxWidth > 0) {
        // Shrinks by 6 percent a step, 20 to 18.8 to 17.67, until text and outline fit or the size
        // is 6 or less. Long text may then still be wider than maxWidth. st is a copy, so the
        // caller's size stays.
        while (st.size > 6 && textWidth(cr, s, st.size, st.bold) + st.outlineWidth > st.maxWidth)
            st.size *= 0.94;
    }
    // Needed even after the loop, which can end on the size test without selecting the last size.
    setFont(cr, st.size, st.bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    // Cairo places text by its baseline, so it is lowered by 0.36 of the size to look centred: 18
    // units at size 50.
    double x = cx - ext.x_advance / 2, y = cy + st.size * 0.36;
    cairo_save(cr);
    if (st.shadow) {
        cairo_move_to(cr, x + st.size * 0.06, y + st.size * 0.08);
        cairo_text_path(cr, s.c_str());
        setCol(cr, {0, 0, 0, 0.45 * st.fill.a});
        cairo_fill(cr);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    if (st.outlineWidth > 0 && st.outline.a > 0) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Half of a stroke falls inside the letters and the fill covers it, so doubling the width
        // leaves outlineWidth visible outside.
        strokeCol(cr, st.outline, st.outlineWidth * 2, true);
    }
    setCol(cr, st.fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Greedy wrapping, with '|' as a forced break: "a||b" gives "a", an empty line and "b". A word
// wider than the line stays whole on its own line, and textBlock has it shrunk.
static std::vector<std::string> wrapWords(cairo_t* cr, const std::string& s, double width, const TextStyle& st) {
    std::vector<std::string> lines;
    std::stringstream paras(s);
    std::string para;
    while (std::getline(paras, para, '|')) {
        std::stringstream words(para);
        std::string word, line;
        while (words >> word) {
            std::string cand = line.empty() ? word : line + " " + word;
            if (!line.empty() && textWidth(cr, cand, st.size, st.bold) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = cand;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

double textBlock(cairo_t* cr, const std::string& s, double cx, double y0, double width, TextStyle st,
                 double lineGap) {
    std::vector<std::string> lines = wrapWords(cr, s, width, st);
    double y = y0;
    for (const std::string& l : lines) {
        TextStyle one = st;
        one.maxWidth = width;
        textCentred(cr, l, cx, y, one);
        // Steps by the requested size even if a line was shrunk, keeping the spacing even. Three
        // lines at size 20 and gap 1.3 return y0 + 78, the centre of a fourth.
        y += st.size * lineGap;
    }
    return y;
}

void nightSky(cairo_t* cr, int w, int h, const Col& top, const Col& bottom, unsigned long long seed,
              int stars, bool moon, double moonX, double moonY, double moonR) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, h, top, bottom);
    Rng rng(seed);
    for (int i = 0; i < stars; ++i) {
        // Adding or reordering draws in this loop changes the following stars for every seed.
        double x = rng.range(0, w), y = rng.range(0, h * 0.75);
        double r = rng.range(0.4, 1.5), a = rng.range(0.3, 1.0);
        if (rng.next() < 0.12) glow(cr, x, y, r * 5, pal::moon.alpha(a * 0.35));
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        setCol(cr, pal::moon.alpha(a));
        cairo_fill(cr);
    }
    if (!moon) return;
    glow(cr, moonX, moonY, moonR * 3.2, pal::moon.alpha(0.28));
    cairo_arc(cr, moonX, moonY, moonR, 0, 2 * kPi);
    // The inner circle sits up and to the left, which makes that side of the disc the bright one.
    cairo_pattern_t* p = cairo_pattern_create_radial(moonX - moonR * 0.3, moonY - moonR * 0.3, moonR * 0.1,
                                                     moonX, moonY, moonR);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.98, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.86, 0.64);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Craters
    Rng cr2(seed + 7);
    for (int i = 0; i < 6; ++i) {
        // At most 0.65 + 0.18 = 0.83 of the moon's radius is reached, so craters stay on the disc.
        double a = cr2.range(0, 2 * kPi), d = cr2.range(0, moonR * 0.65);
        cairo_arc(cr, moonX + d * std::cos(a), moonY + d * std::sin(a), cr2.range(moonR * 0.07, moonR * 0.18), 0,
                  2 * kPi);
        setCol(cr, hex(0xc9b98a, 0.35));
        cairo_fill(cr);
    }
}

void hills(cairo_t* cr, int w, int h, double y, double amp, const Col& c, unsigned long long seed) {
    Rng rng(seed);
    double p1 = rng.range(0, 6), p2 = rng.range(0, 6), f1 = rng.range(1.2, 2.2), f2 = rng.range(3, 5);
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 4) {
        double t = double(x) / w;
        // The weights add up to 1, so the ridge stays within amp of y.
        double yy = y - amp * (0.6 * std::sin(t * kPi * f1 + p1) + 0.4 * std::sin(t * kPi * f2 + p2));
        cairo_line_to(cr, x, yy);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setCol(cr, c);
    cairo_fill(cr);
}

// Draws one limb, then two or three thinner ones from its tip until depth is 0. Colour and line
// cap are the caller's to set.
static void branch(cairo_t* cr, double x, double y, double len, double ang, double width, int depth, Rng& rng) {
    double x2 = x + len * std::cos(ang), y2 = y + len * std::sin(ang);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x2, y2);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    if (depth == 0) return;
    int kids = 2 + (rng.next() < 0.3);
    for (int i = 0; i < kids; ++i) {
        // Drawn in its own statement because the order of evaluating call arguments is
        // unspecified, and the tree must repeat for a seed.
        double na = ang + rng.range(-0.75, 0.75);
        branch(cr, x2, y2, len * rng.range(0.55, 0.75), na, width * 0.65, depth - 1, rng);
    }
}

void deadTree(cairo_t* cr, double x, double y, double h, const Col& c, unsigned long long seed) {
    Rng rng(seed);
    setCol(cr, c);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // (x, y) is the foot of the trunk. Depth 4 gives five levels; for h = 100 their widths run 7,
    // 4.55, 2.96, 1.92 and 1.25.
    branch(cr, x, y, h * 0.42, -kPi / 2 + rng.range(-0.1, 0.1), h * 0.07, 4, rng);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void gravestone(cairo_t* cr, double x, double y, double w, double h, const Col& c, bool cross) {
    if (cross) {
        // Both bars go into one fill, so a translucent colour is not doubled where they cross.
        cairo_rectangle(cr, x - w * 0.12, y - h, w * 0.24, h);
        cairo_rectangle(cr, x - w * 0.45, y - h * 0.75, w * 0.9, w * 0.22);
    } else {
        cairo_move_to(cr, x - w / 2, y);
        cairo_line_to(cr, x - w / 2, y - h + w / 2);
        // The half circle peaks exactly at y - h: with y = 100, w = 40 and h = 60 the sides end at
        // 60 and the top is at 40.
        cairo_arc(cr, x, y - h + w / 2, w / 2, kPi, 2 * kPi);
        cairo_line_to(cr, x + w / 2, y);
        cairo_close_path(cr);
    }
    setCol(cr, c);
    cairo_fill(cr);
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Col& fill, const Col& border) {
    cairo_save(cr);
    roundRect(cr, x + 3, y + 5, w, h, r);
    setCol(cr, {0, 0, 0, 0.35});
    cairo_fill(cr);
    roundRect(cr, x, y, w, h, r);
    // Keeps the path so that the border follows the same outline.
    fillVertical(cr, y, y + h, fill.lighter(0.12), fill.darker(0.25), true);
    strokeCol(cr, border, 3);
    roundRect(cr, x + 5, y + 5, w - 10, h - 10, std::max(1.0, r - 4));
    strokeCol(cr, border.alpha(0.35), 1.5);
    // Sheen on the upper part
    roundRect(cr, x + 8, y + 6, w - 16, std::min(h * 0.3, 40.0), std::max(1.0, r - 6));
    fillVertical(cr, y + 6, y + 6 + std::min(h * 0.3, 40.0), {1, 1, 1, 0.10}, {1, 1, 1, 0});
    cairo_restore(cr);
}

}  // namespace assetgen
