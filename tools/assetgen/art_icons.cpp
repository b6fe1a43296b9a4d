// Small pictograms used on buttons, tiles and panels.
#include <cmath>
#include "tools/assetgen/recipes.h"

namespace assetgen {

// Draws pictograms as cairo paths centred on (cx, cy), with measures given as fractions of r so
// that one drawing serves all sizes. The usual sequence is to build a path, fill it with
// fillVertical, whose last argument true keeps the path, and then outline it with strokeCol, which
// uses the path up. Many line widths have a lower bound so that outlines survive on small icons.
// iconNamed picks a drawing by its name, and iconBomb calls back into it for its skull. The path,
// colour and line cap live in the shared cairo context, so an icon that changes the cap puts it
// back.
void iconBrick(cairo_t* cr, double cx, double cy, double r) {
    // r is a nominal size, not a bounding radius: r = 10 gives a brick 19 wide at the foot, 12 at
    // the top and 10.5 high, whose lower corners lie about 10.9 from the centre.
    double w = r * 1.9, h = r * 1.05;
    cairo_move_to(cr, cx - w / 2, cy + h / 2);
    cairo_line_to(cr, cx - w / 2 + r * 0.35, cy - h / 2);
    cairo_line_to(cr, cx + w / 2 - r * 0.35, cy - h / 2);
    cairo_line_to(cr, cx + w / 2, cy + h / 2);
    cairo_close_path(cr);
    fillVertical(cr, cy - h / 2, cy + h / 2, hex(0xfff0a0), hex(0xd08a10), true);
    strokeCol(cr, hex(0x6b3f00), std::max(1.0, r * 0.1));
    // Highlight over the top 30% of the height, drawn after the outline and so tinting the inner
    // half of its top edge. The path is left open because cairo_fill closes it.
    cairo_move_to(cr, cx - w / 2 + r * 0.35, cy - h / 2);
    cairo_line_to(cr, cx - w / 2 + r * 0.5, cy - h / 2 + h * 0.3);
    cairo_line_to(cr, cx + w / 2 - r * 0.5, cy - h / 2 + h * 0.3);
    cairo_line_to(cr, cx + w / 2 - r * 0.35, cy - h / 2);
    setCol(cr, {1, 1, 1, 0.35});
    cairo_fill(cr);
}

void iconCoin(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    fillVertical(cr, cy - r, cy + r, hex(0xffe98a), hex(0xd9901a), true);
    strokeCol(cr, hex(0x7a4a00), std::max(1.0, r * 0.12));
    // The inner ring is a thin, partly transparent line at 0.74 r; the star's outer radius of 0.55
    // r keeps it inside.
    cairo_arc(cr, cx, cy, r * 0.74, 0, 2 * kPi);
    strokeCol(cr, hex(0xa06a10, 0.7), std::max(0.8, r * 0.07));
    starPath(cr, cx, cy + r * 0.03, 5, r * 0.55, r * 0.23);
    setCol(cr, hex(0xfff6c8));
    cairo_fill(cr);
}

void iconHeart(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy + r * 0.9);
    // The two curves are mirror images about cx, from the bottom tip up to the notch and back. A
    // change to a control point on one side needs the same change, with the sign of its x offset
    // flipped, on the other.
    cairo_curve_to(cr, cx - r * 1.2, cy + r * 0.1, cx - r * 1.0, cy - r * 1.0, cx, cy - r * 0.35);
    cairo_curve_to(cr, cx + r * 1.0, cy - r * 1.0, cx + r * 1.2, cy + r * 0.1, cx, cy + r * 0.9);
    cairo_close_path(cr);
    fillVertical(cr, cy - r, cy + r, hex(0xff7a9a), hex(0xc0102e), true);
    strokeCol(cr, hex(0x5a0010), std::max(1.0, r * 0.1));
    cairo_arc(cr, cx - r * 0.42, cy - r * 0.3, r * 0.18, 0, 2 * kPi);
    setCol(cr, {1, 1, 1, 0.6});
    cairo_fill(cr);
}

void iconClock(cairo_t* cr, double cx, double cy, double r, bool plus2) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    fillVertical(cr, cy - r, cy + r, hex(0xffb347), hex(0xc85a10), true);
    strokeCol(cr, hex(0x5a2200), std::max(1.0, r * 0.08));
    cairo_arc(cr, cx, cy, r * 0.78, 0, 2 * kPi);
    // The face has no outline, so its path is not kept. The gradient still spans the full r while
    // the face stops at 0.78 r, so the outermost shades do not appear.
    fillVertical(cr, cy - r, cy + r, hex(0xfffbea), hex(0xe8dcc0));
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        // Every third tick, at the quarters, starts further in and so is longer: 0.14 r against
        // 0.06 r. All end at 0.72 r, inside the face's edge at 0.78 r.
        double r0 = r * (i % 3 == 0 ? 0.58 : 0.66);
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r * 0.72 * std::cos(a), cy + r * 0.72 * std::sin(a));
    }
    // One stroke draws all twelve ticks, as each move_to began a separate piece of the path.
    strokeCol(cr, hex(0x3a2a40), std::max(1.0, r * 0.06));
    // The round cap is for the hands. It is context state that would carry over into later
    // strokes, hence the return to the butt cap below.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.5);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.36, cy + r * 0.12);
    strokeCol(cr, hex(0x3a2a40), std::max(1.2, r * 0.09));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (plus2) {
        TextStyle st;
        st.size = r * 0.62;
        st.fill = hex(0x1f9a48);
        st.outline = hex(0xffffff);
        st.outlineWidth = r * 0.06;
        // Drawn last, so that the text lies over the hands and ticks.
        textCentred(cr, "+2", cx, cy + r * 0.38, st);
    }
}

// Adds one arrow to the path without painting it, so that a caller can gather several and fill
// them together. The shaft runs from 0.25 to 0.62 of len and the head from there to the tip: len
// 20 and wid 11 give a head 7.6 long and 11 wide.
static void arrowHead(cairo_t* cr, double cx, double cy, double ang, double len, double wid) {
    double ca = std::cos(ang), sa = std::sin(ang);
    // u runs along the arrow and v across it; the lambda rotates them by ang and moves them to the
    // centre.
    auto P = [&](double u, double v) { cairo_line_to(cr, cx + u * ca - v * sa, cy + u * sa + v * ca); };
    // Drops the current point, so the first line_to acts as a move_to and no line joins this arrow
    // to the one before.
    cairo_new_sub_path(cr);
    P(len * 0.25, -wid * 0.22);
    P(len * 0.62, -wid * 0.22);
    P(len * 0.62, -wid * 0.5);
    P(len, 0);
    P(len * 0.62, wid * 0.5);
    P(len * 0.62, wid * 0.22);
    P(len * 0.25, wid * 0.22);
    cairo_close_path(cr);
}

static void arrows(cairo_t* cr, double cx, double cy, double r, int n, const Col& a, const Col& b) {
    // With y pointing down, -kPi / 2 is up, so the first arrow points up and the rest follow
    // clockwise: n = 4 gives up, right, down, left.
    for (int i = 0; i < n; ++i) arrowHead(cr, cx, cy, i * 2 * kPi / n - kPi / 2, r, r * 0.55);
    // One gradient over the whole icon lights the arrows as a single object instead of shading
    // each alone.
    fillVertical(cr, cy - r, cy + r, a, b, true);
    strokeCol(cr, b.darker(0.55), std::max(1.0, r * 0.06));
    // The hub's radius of 0.26 r reaches just past 0.25 r, where the shafts begin, so no gap shows
    // along their middles.
    cairo_arc(cr, cx, cy, r * 0.26, 0, 2 * kPi);
    setCol(cr, a.lighter(0.6));
    cairo_fill(cr);
}

void iconStar8(cairo_t* cr, double cx, double cy, double r) {
    arrows(cr, cx, cy, r, 8, hex(0xfff2a0), hex(0xe0a020));
}

void iconCross4(cairo_t* cr, double cx, double cy, double r) {
    arrows(cr, cx, cy, r, 4, hex(0xd8ffe6), hex(0x2fb86a));
}

void iconSplash(cairo_t* cr, double cx, double cy, double r, const Col& c, bool label16) {
    // The fixed seed makes the blot the same shape at each call. The droplets below draw from the
    // same sequence, so an extra draw in the outline would move them too.
    Rng rng(17);
    cairo_new_path(cr);
    int n = 11;
    for (int i = 0; i <= n; ++i) {
        double a = i * 2 * kPi / n;
        // Even points are bulges and odd ones dents, each varied by up to 8%: for r = 10 the
        // bulges lie between about 8.1 and 9.5 and the dents between 5.7 and 6.7.
        double rr = r * (i % 2 ? 0.62 : 0.88) * (0.92 + 0.16 * rng.next());
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else {
            // Both control points lie close to the angle midway between two outline points, at 0.7
            // r, which bends the edge into a soft curve.
            double am = a - kPi / n;
            double rm = r * 0.7;
            cairo_curve_to(cr, cx + rm * std::cos(am - 0.1), cy + rm * std::sin(am - 0.1),
                           cx + rm * std::cos(am + 0.1), cy + rm * std::sin(am + 0.1), x, y);
        }
    }
    cairo_close_path(cr);
    fillVertical(cr, cy - r, cy + r, c.lighter(0.3), c.darker(0.3), true);
    strokeCol(cr, c.darker(0.6), std::max(1.0, r * 0.06));
    for (int i = 0; i < 5; ++i) {
        // Droplets sit at 0.92 to 1.0 r with radii up to 0.12 r, so they can reach 1.12 r from the
        // centre, outside the nominal circle.
        double a = rng.range(0, 2 * kPi), d = r * rng.range(0.92, 1.0);
        cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), r * rng.range(0.06, 0.12), 0, 2 * kPi);
        setCol(cr, c);
        cairo_fill(cr);
    }
    if (label16) {
        TextStyle st;
        st.size = r * 0.78;
        st.fill = hex(0xffffff);
        st.outline = c.darker(0.6);
        st.outlineWidth = r * 0.08;
        textCentred(cr, "16", cx, cy, st);
    }
}

void iconTarget(cairo_t* cr, double cx, double cy, double r, int colour) {
    // The same index colours the rings and selects the wispling drawn at the end, so the two
    // match.
    Col c = wisplingLight(colour);
    glow(cr, cx, cy, r, c.alpha(0.5));
    cairo_arc(cr, cx, cy, r * 0.92, 0, 2 * kPi);
    strokeCol(cr, c.lighter(0.3), r * 0.1);
    cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * kPi);
    strokeCol(cr, c.darker(0.2), r * 0.05);
    for (int i = 0; i < 4; ++i) {
        double a = i * kPi / 2;
        double ca = std::cos(a), sa = std::sin(a);
        // Each pointer is a triangle with its tip outwards at r and its base at 0.74 r. The terms
        // in sa and ca swap roles to step sideways from the axis.
        cairo_move_to(cr, cx + ca * r * 1.0, cy + sa * r * 1.0);
        cairo_line_to(cr, cx + ca * r * 0.74 - sa * r * 0.14, cy + sa * r * 0.74 + ca * r * 0.14);
        cairo_line_to(cr, cx + ca * r * 0.74 + sa * r * 0.14, cy + sa * r * 0.74 - ca * r * 0.14);
        cairo_close_path(cr);
    }
    setCol(cr, hex(0xffffff));
    cairo_fill(cr);
    wispling(cr, colour, cx, cy + r * 0.04, r / 26.0 * 0.62, 0.0);
}

void iconBomb(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * kPi);
    // The inner circle of the gradient is shifted up and left, which puts the highlight there and
    // makes the disc look round.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.05, cx, cy, r * 0.9);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.40, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.04, 0.10);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // cairo_set_source holds its own reference to the pattern, so this only gives up the one from
    // its creation; without it each bomb would leak a pattern.
    cairo_pattern_destroy(p);
    strokeCol(cr, hex(0x000000), std::max(1.0, r * 0.06));
    cairo_rectangle(cr, cx + r * 0.25, cy - r * 0.95, r * 0.4, r * 0.3);
    setCol(cr, hex(0x554466));
    cairo_fill(cr);
    cairo_move_to(cr, cx + r * 0.45, cy - r * 0.95);
    cairo_curve_to(cr, cx + r * 0.5, cy - r * 1.25, cx + r * 0.8, cy - r * 1.2, cx + r * 0.9, cy - r * 1.05);
    strokeCol(cr, hex(0xc8a070), std::max(1.0, r * 0.08));
    // The spark is centred 1.05 r above the middle and its glow has a radius of 0.45 r, so the
    // icon needs about 1.5 r of room at the top.
    glow(cr, cx + r * 0.92, cy - r * 1.05, r * 0.45, hex(0xffd040, 0.9));
    starPath(cr, cx + r * 0.92, cy - r * 1.05, 6, r * 0.24, r * 0.09);
    setCol(cr, hex(0xfff7c0));
    cairo_fill(cr);
    // Skull emblem
    iconNamed(cr, "skull", cx, cy + r * 0.05, r * 0.45);
}

void iconPumpkin(cairo_t* cr, double cx, double cy, double r, double light) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // From here on the coordinates are units of a drawing made for r = 24, and line widths scale
    // with them. The stem's top at -27 lies 1.125 r above the centre.
    cairo_scale(cr, r / 24.0, r / 24.0);
    cairo_move_to(cr, -2, -17);
    cairo_curve_to(cr, -3, -22, 0, -27, 5, -27);
    cairo_line_to(cr, 5, -23);
    cairo_curve_to(cr, 3, -22, 2, -20, 3, -16);
    cairo_close_path(cr);
    setCol(cr, hex(0x4f6b2a));
    cairo_fill(cr);
    // Each row is x, y and radius. The order is the stacking: outer lobes first, the middle one
    // last and in front, also covering the foot of the stem drawn before.
    const double lobes[5][3] = {{-14, 2, 11}, {14, 2, 11}, {-7, 1, 13}, {7, 1, 13}, {0, 0, 14}};
    for (auto& l : lobes) {
        cairo_save(cr);
        cairo_translate(cr, l[0], l[1]);
        cairo_scale(cr, 1, 1.25);
        cairo_arc(cr, 0, 0, l[2], 0, 2 * kPi);
        // Restored before the stroke, so the lobe keeps its stretched shape while the pen stays
        // round and the outline has an even width.
        cairo_restore(cr);
        // Given in the pumpkin's own coordinates, not the lobe's, so the light runs on across all
        // five lobes.
        cairo_pattern_t* p = cairo_pattern_create_radial(-6, -8, 2, 0, 0, 28);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.72, 0.3);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.32, 0.04);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        strokeCol(cr, hex(0x6a2a00), 1.4);
    }
    // light is the opacity of the eyes, nose and mouth, which are filled together below. At 0 they
    // vanish and the skin shows, as no dark hollow is painted behind them.
    Col fire = hex(0xffe35a).alpha(light);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 3, -2);
        cairo_line_to(cr, s * 11, -2);
        cairo_line_to(cr, s * 7, -9);
        cairo_close_path(cr);
    }
    cairo_move_to(cr, -3, 2);
    cairo_line_to(cr, 3, 2);
    cairo_line_to(cr, 0, -2);
    cairo_close_path(cr);
    cairo_move_to(cr, -13, 5);
    cairo_line_to(cr, -8, 8);
    cairo_line_to(cr, -4, 5.5);
    cairo_line_to(cr, 0, 9);
    cairo_line_to(cr, 4, 5.5);
    cairo_line_to(cr, 8, 8);
    cairo_line_to(cr, 13, 5);
    cairo_curve_to(cr, 11, 16, -11, 16, -13, 5);
    cairo_close_path(cr);
    setCol(cr, fire);
    cairo_fill(cr);
    cairo_restore(cr);
}

void iconGhost(cairo_t* cr, double cx, double cy, double r, const Col& c) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The coordinates below belong to a drawing made for r = 20.
    cairo_scale(cr, r / 20.0, r / 20.0);
    cairo_move_to(cr, -16, 18);
    cairo_line_to(cr, -16, -2);
    cairo_curve_to(cr, -16, -14, -8, -20, 0, -20);
    cairo_curve_to(cr, 8, -20, 16, -14, 16, -2);
    cairo_line_to(cr, 16, 18);
    for (int i = 0; i < 4; ++i) {
        // Four scallops, each 8 units wide, run from right to left: x0 is 16, 8, 0 and -8, and the
        // last ends at -16, where the outline began.
        double x0 = 16 - i * 8;
        cairo_curve_to(cr, x0 - 2, 23, x0 - 6, 23, x0 - 8, 18);
    }
    cairo_close_path(cr);
    setCol(cr, c);
    cairo_fill(cr);
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        cairo_translate(cr, s * 6, -4);
        cairo_scale(cr, 1, 1.4);
        // The second eye's arc is joined to the first by a line, which closing the path retraces,
        // so it adds no area to the fill. A stroke of this path would show it.
        cairo_arc(cr, 0, 0, 3, 0, 2 * kPi);
        cairo_restore(cr);
    }
    setCol(cr, hex(0x1b1030));
    cairo_fill(cr);
    cairo_arc(cr, 0, 7, 3, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

static void iconCog(cairo_t* cr, double cx, double cy, double r) {
    int teeth = 8;
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        double a = i * 2 * kPi / (teeth * 4);
        // Four points make a tooth: two on the outer radius, then two at 0.74 r for the gap, 32 in
        // all for eight teeth.
        double rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.74;
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // Runs against the direction of the outline, so under cairo's default winding rule the hub
    // becomes a hole. The new sub-path above keeps a line from joining it to the teeth.
    cairo_arc_negative(cr, cx, cy, r * 0.32, 2 * kPi, 0);
    fillVertical(cr, cy - r, cy + r, hex(0xf4ecff), hex(0xa898c8), true);
    strokeCol(cr, hex(0x2a1a40), std::max(1.0, r * 0.08));
}

static void iconSpeaker(cairo_t* cr, double cx, double cy, double r, bool on) {
    cairo_move_to(cr, cx - r * 0.9, cy - r * 0.32);
    cairo_line_to(cr, cx - r * 0.45, cy - r * 0.32);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.8);
    cairo_line_to(cr, cx + r * 0.05, cy + r * 0.8);
    cairo_line_to(cr, cx - r * 0.45, cy + r * 0.32);
    cairo_line_to(cr, cx - r * 0.9, cy + r * 0.32);
    cairo_close_path(cr);
    setCol(cr, hex(0xfff6e0));
    cairo_fill_preserve(cr);
    strokeCol(cr, hex(0x2a1a40), std::max(1.0, r * 0.07));
    // Applies to both the waves and the cross, and is undone after the branches so that later
    // strokes get butt ends again.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (on) {
        for (int k = 1; k <= 2; ++k) {
            cairo_new_path(cr);
            // Two waves, at 0.38 r and 0.76 r, open about 46 degrees to either side of straight
            // right and centred on the cone's mouth.
            cairo_arc(cr, cx + r * 0.05, cy, r * 0.38 * k, -0.8, 0.8);
            strokeCol(cr, hex(0xfff6e0), std::max(1.5, r * 0.13));
        }
    } else {
        cairo_move_to(cr, cx + r * 0.3, cy - r * 0.4);
        cairo_line_to(cr, cx + r * 1.0, cy + r * 0.4);
        cairo_move_to(cr, cx + r * 1.0, cy - r * 0.4);
        cairo_line_to(cr, cx + r * 0.3, cy + r * 0.4);
        strokeCol(cr, hex(0xff5a6a), std::max(1.5, r * 0.15));
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

static void iconLock(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    // Angles grow clockwise on screen, so kPi to 2 * kPi is the upper half. Its ends stop level
    // with the top of the body, which is painted afterwards with an outline over the join.
    cairo_arc(cr, cx, cy - r * 0.2, r * 0.48, kPi, 2 * kPi);
    strokeCol(cr, hex(0xb8b8c8), r * 0.2);
    roundRect(cr, cx - r * 0.72, cy - r * 0.2, r * 1.44, r * 1.1, r * 0.18);
    fillVertical(cr, cy - r * 0.2, cy + r * 0.9, hex(0xffe070), hex(0xc07a10), true);
    strokeCol(cr, hex(0x5a3000), std::max(1.0, r * 0.07));
    cairo_arc(cr, cx, cy + r * 0.22, r * 0.15, 0, 2 * kPi);
    cairo_rectangle(cr, cx - r * 0.06, cy + r * 0.25, r * 0.12, r * 0.35);
    setCol(cr, hex(0x3a2000));
    cairo_fill(cr);
}

static void iconSkull(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy - r * 0.15, r * 0.8, 0, 2 * kPi);
    roundRect(cr, cx - r * 0.45, cy + r * 0.3, r * 0.9, r * 0.55, r * 0.15);
    setCol(cr, pal::bone);
    cairo_fill(cr);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, cx + s * r * 0.32, cy - r * 0.1, r * 0.22, 0, 2 * kPi);
        setCol(cr, hex(0x1a1026));
        cairo_fill(cr);
    }
    // The nose and the gaps between the teeth set no colour: they use the dark one left by the eye
    // sockets, so they have to come after that loop.
    cairo_move_to(cr, cx, cy + r * 0.15);
    cairo_line_to(cr, cx - r * 0.1, cy + r * 0.33);
    cairo_line_to(cr, cx + r * 0.1, cy + r * 0.33);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (int i = -1; i <= 1; ++i) {
        cairo_rectangle(cr, cx + i * r * 0.22 - r * 0.03, cy + r * 0.55, r * 0.06, r * 0.3);
    }
    cairo_fill(cr);
}

// Only builds the path; the caller paints it. The first corner lies in direction ang and the
// others 120 degrees apart, so 0 points right and kPi points left.
static void triangle(cairo_t* cr, double cx, double cy, double r, double ang) {
    for (int i = 0; i < 3; ++i) {
        double a = ang + i * 2 * kPi / 3;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Some names fix a variant: timer is the clock with its +2, and mute is the speaker with a cross.
// A name that matches no branch draws nothing and reports nothing.
void iconNamed(cairo_t* cr, const std::string& n, double cx, double cy, double r) {
    Col fg = hex(0xfff6e0);
    if (n == "brick") iconBrick(cr, cx, cy, r);
    else if (n == "coin") iconCoin(cr, cx, cy, r);
    else if (n == "heart") iconHeart(cr, cx, cy, r);
    else if (n == "clock") iconClock(cr, cx, cy, r, false);
    else if (n == "timer") iconClock(cr, cx, cy, r, true);
    else if (n == "star8") iconStar8(cr, cx, cy, r);
    else if (n == "cross4") iconCross4(cr, cx, cy, r);
    else if (n == "splash") iconSplash(cr, cx, cy, r, wisplingLight(1), true);
    else if (n == "target") iconTarget(cr, cx, cy, r, 4);
    else if (n == "bomb") iconBomb(cr, cx, cy, r);
    else if (n == "pumpkin") iconPumpkin(cr, cx, cy, r);
    else if (n == "ghost") iconGhost(cr, cx, cy, r, hex(0xe8f0ff));
    else if (n == "lock") iconLock(cr, cx, cy, r);
    else if (n == "skull") iconSkull(cr, cx, cy, r);
    else if (n == "cog") iconCog(cr, cx, cy, r);
    else if (n == "speaker") iconSpeaker(cr, cx, cy, r, true);
    else if (n == "mute") iconSpeaker(cr, cx, cy, r, false);
    else if (n == "pause") {
        // The bars cover 0.17 r to 0.55 r on either side of the centre, leaving a gap of 0.34 r.
        roundRect(cr, cx - r * 0.55, cy - r * 0.7, r * 0.38, r * 1.4, r * 0.1);
        roundRect(cr, cx + r * 0.17, cy - r * 0.7, r * 0.38, r * 1.4, r * 0.1);
        setCol(cr, fg);
        cairo_fill(cr);
    } else if (n == "play" || n == "right") {
        triangle(cr, cx + r * 0.12, cy, r * 0.8, 0);
        setCol(cr, fg);
        cairo_fill_preserve(cr);
        strokeCol(cr, hex(0x2a1a40, 0.6), std::max(1.0, r * 0.06));
    } else if (n == "left") {
        // The offset changes sign along with the direction, so left and right are exact mirror
        // images when shown as a pair.
        triangle(cr, cx - r * 0.12, cy, r * 0.8, kPi);
        setCol(cr, fg);
        cairo_fill_preserve(cr);
        strokeCol(cr, hex(0x2a1a40, 0.6), std::max(1.0, r * 0.06));
    } else if (n == "close" || n == "plus") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The close cross is the plus turned by 45 degrees; the save and restore keep the turn
        // from affecting later drawing.
        if (n == "close") cairo_rotate(cr, kPi / 4);
        cairo_rectangle(cr, -r * 0.75, -r * 0.17, r * 1.5, r * 0.34);
        cairo_rectangle(cr, -r * 0.17, -r * 0.75, r * 0.34, r * 1.5);
        setCol(cr, fg);
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (n == "replay") {
        cairo_new_path(cr);
        // Sweeps 1.75 * kPi, or 315 degrees, leaving a gap of 45 degrees near the top.
        cairo_arc(cr, cx, cy, r * 0.6, -kPi * 0.3, kPi * 1.45);
        strokeCol(cr, fg, r * 0.24);
        triangle(cr, cx + r * 0.6 * std::cos(-kPi * 0.3) + r * 0.05, cy + r * 0.6 * std::sin(-kPi * 0.3),
                 r * 0.38, kPi * 0.2);
        setCol(cr, fg);
        cairo_fill(cr);
    } else if (n == "share") {
        // Offsets in units of r. The lines below use plain cy for the first point because its y is
        // 0; another value there would have to be added to both move_to calls.
        double pts[3][2] = {{-0.55, 0}, {0.5, -0.55}, {0.5, 0.55}};
        cairo_move_to(cr, cx + pts[0][0] * r, cy);
        cairo_line_to(cr, cx + pts[1][0] * r, cy + pts[1][1] * r);
        cairo_move_to(cr, cx + pts[0][0] * r, cy);
        cairo_line_to(cr, cx + pts[2][0] * r, cy + pts[2][1] * r);
        strokeCol(cr, fg, r * 0.14);
        // The dots come after the lines so that they cover the line ends.
        for (auto& p : pts) {
            cairo_arc(cr, cx + p[0] * r, cy + p[1] * r, r * 0.26, 0, 2 * kPi);
            setCol(cr, fg);
            cairo_fill(cr);
        }
    } else if (n == "bubble") {
        roundRect(cr, cx - r * 0.85, cy - r * 0.65, r * 1.7, r * 1.1, r * 0.35);
        // The tail is left open at its last side, which the fill closes.
        cairo_move_to(cr, cx - r * 0.3, cy + r * 0.4);
        cairo_line_to(cr, cx - r * 0.55, cy + r * 0.8);
        cairo_line_to(cr, cx + r * 0.05, cy + r * 0.42);
        setCol(cr, fg);
        cairo_fill(cr);
    } else if (n == "home") {
        cairo_move_to(cr, cx - r * 0.8, cy - r * 0.05);
        cairo_line_to(cr, cx, cy - r * 0.8);
        cairo_line_to(cr, cx + r * 0.8, cy - r * 0.05);
        cairo_line_to(cr, cx + r * 0.55, cy - r * 0.05);
        cairo_line_to(cr, cx + r * 0.55, cy + r * 0.7);
        cairo_line_to(cr, cx - r * 0.55, cy + r * 0.7);
        cairo_line_to(cr, cx - r * 0.55, cy - r * 0.05);
        cairo_close_path(cr);
        setCol(cr, fg);
        cairo_fill(cr);
    } else if (n == "bag") {
        roundRect(cr, cx - r * 0.7, cy - r * 0.35, r * 1.4, r * 1.1, r * 0.25);
        setCol(cr, fg);
        cairo_fill(cr);
        // Clears the path so that the handle's arc starts without a line from an earlier point.
        // The handle is a half circle standing on the bag's top edge.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy - r * 0.35, r * 0.38, kPi, 2 * kPi);
        strokeCol(cr, fg, r * 0.14);
    } else if (n == "book") {
        // Two pages, each 0.75 r wide, with a gap of 0.1 r between them as the spine.
        roundRect(cr, cx - r * 0.8, cy - r * 0.6, r * 0.75, r * 1.2, r * 0.1);
        roundRect(cr, cx + r * 0.05, cy - r * 0.6, r * 0.75, r * 1.2, r * 0.1);
        setCol(cr, fg);
        cairo_fill(cr);
    }
}

}  // namespace assetgen
