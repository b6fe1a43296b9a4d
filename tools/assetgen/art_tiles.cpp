// The board: Wisplings, the blank tile, the special tiles and their glows.
#include <cmath>
#include "tools/assetgen/recipes.h"

namespace assetgen {

// Colours are numbered 1 to 4, and whatever is not 1, 2 or 3 counts as 4. wisplingDark,
// colourIndex and wispling treat other values the same way, so an odd number still gives a
// matching set of colours and shape.
Col wisplingLight(int c) {
    switch (c) {
    case 1: return hex(0xff6a4d);
    case 2: return hex(0xd8e6ff);
    case 3: return hex(0xffc24a);
    default: return hex(0xc48af5);
    }
}

// The shaded partner of the light colour. bodyFill fades from one to the other, so a change in one
// table usually calls for a look at the same case in the other.
Col wisplingDark(int c) {
    switch (c) {
    case 1: return hex(0xa3121f);
    case 2: return hex(0x5c74b8);
    case 3: return hex(0x94521a);
    default: return hex(0x4e1f8a);
    }
}

// Maps the letter in an asset entry to the colour number. There is no test for purple: any other
// text, the empty string included, becomes 4. Recipes pass "r" as their default, so leaving the
// colour out gives 1 instead.
int colourIndex(const std::string& l) {
    if (l == "r") return 1;
    if (l == "b") return 2;
    if (l == "y") return 3;
    return 4;
}

// Works on the current path, which the caller must have built and closed. The gradient is placed
// by the arguments and not by the path, with its bright spot up and to the left of (cx, cy), so
// several shapes can share one light.
static void bodyFill(cairo_t* cr, int c, double cx, double cy, double r) {
    Col lt = wisplingLight(c), dk = wisplingDark(c);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r * 1.25);
    cairo_pattern_add_color_stop_rgb(p, 0, lt.lighter(0.25).r, lt.lighter(0.25).g, lt.lighter(0.25).b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, lt.r, lt.g, lt.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dk.r, dk.g, dk.b);
    cairo_set_source(cr, p);
    // The path is kept for the outline below, and that stroke then uses it up, leaving the context
    // ready for the next shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokeCol(cr, dk.darker(0.45), 2.0);
}

// Round eyes with a highlight; look shifts the pupils.
static void eyes(cairo_t* cr, double cx, double cy, double gap, double r, const Col& white, const Col& pupil,
                 double look) {
    // Runs once for each side, at -gap and +gap. The pupil moves by 0.3 of the radius at look 1,
    // so values from -1 to 1 keep it well within the white.
    for (int s = -1; s <= 1; s += 2) {
        double x = cx + s * gap;
        cairo_save(cr);
        cairo_translate(cr, x, cy);
        cairo_scale(cr, 1, 1.2);
        cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
        // Cairo fixes path points as they are added, so undoing the scale before the fill keeps
        // the oval shape. It also keeps the stretch from affecting the pupil and highlight.
        cairo_restore(cr);
        setCol(cr, white);
        cairo_fill(cr);
        cairo_arc(cr, x + look * r * 0.3, cy + r * 0.15, r * 0.55, 0, 2 * kPi);
        setCol(cr, pupil);
        cairo_fill(cr);
        cairo_arc(cr, x + look * r * 0.3 - r * 0.2, cy - r * 0.15, r * 0.2, 0, 2 * kPi);
        setCol(cr, {1, 1, 1, 0.9});
        cairo_fill(cr);
    }
}

// Red: a flame imp, a tall flickering teardrop with two side licks.
static void flameImp(cairo_t* cr, double ph) {
    // One loop is ph from 0 to 1, and sine and cosine return to their start there, so the
    // animation joins up. The side licks run a quarter loop ahead of the tip: at ph 0.25 the tip
    // is fully over at 3.5 while the licks are at rest.
    double sway = std::sin(ph * 2 * kPi) * 3.5, lick = std::cos(ph * 2 * kPi) * 2;
    glow(cr, 31, 36, 27, hex(0xff7a30, 0.35));
    cairo_move_to(cr, 31, 56);
    cairo_curve_to(cr, 17, 56, 10, 45, 12, 35);
    cairo_curve_to(cr, 13, 28, 16, 24, 15 + lick, 15);      // left lick
    cairo_curve_to(cr, 20, 19, 22, 22, 23, 24);
    // The tip and the control points next to it take the same sway, so the point leans as a whole
    // while the base stays still. Moving the tip alone would kink the outline.
    cairo_curve_to(cr, 23, 15, 27 + sway, 10, 31 + sway, 3);  // top tip
    cairo_curve_to(cr, 36 + sway, 11, 40, 16, 40, 22);
    cairo_curve_to(cr, 42, 20, 45, 17, 47 - lick, 13);      // right lick
    cairo_curve_to(cr, 49, 22, 52, 28, 50, 37);
    cairo_curve_to(cr, 50, 48, 43, 56, 31, 56);
    cairo_close_path(cr);
    bodyFill(cr, 1, 31, 36, 22);
    // Hot core
    cairo_move_to(cr, 31, 52);
    cairo_curve_to(cr, 22, 52, 19, 44, 22, 37);
    // The core follows the tip with about half of its sway, which keeps it inside the body when
    // the flame leans. Its gradient starts fully transparent at row 20, so the upper end melts
    // into the body.
    cairo_curve_to(cr, 25, 31, 29 + sway * 0.5, 27, 31 + sway * 0.6, 20);
    cairo_curve_to(cr, 35, 28, 41, 33, 41, 41);
    cairo_curve_to(cr, 41, 48, 37, 52, 31, 52);
    cairo_close_path(cr);
    fillVertical(cr, 20, 52, hex(0xffe07a, 0.0), hex(0xffd060, 0.75));
    eyes(cr, 31, 38, 6.5, 4.2, hex(0xfff6d8), hex(0x3a0a10), std::sin(ph * 2 * kPi) * 0.6);
    // Grin with a fang
    cairo_move_to(cr, 24.5, 45);
    cairo_curve_to(cr, 28, 49.5, 34, 49.5, 37.5, 45);
    strokeCol(cr, hex(0x3a0a10), 2);
    cairo_move_to(cr, 33, 47.6);
    cairo_line_to(cr, 34.6, 50.5);
    cairo_line_to(cr, 35.6, 47);
    setCol(cr, hex(0xfff6d8));
    cairo_fill(cr);
}

// Grey: a ghost, a dome with a scalloped hem and little arms.
static void ghost(cairo_t* cr, double ph) {
    double bob = std::sin(ph * 2 * kPi) * 2.0, wave = ph * 2 * kPi;
    cairo_save(cr);
    // The bob moves everything drawn until the restore, glow and face included, so the parts below
    // can use fixed coordinates.
    cairo_translate(cr, 0, bob);
    glow(cr, 31, 32, 28, hex(0xb8d8ff, 0.35));
    cairo_move_to(cr, 13, 48);
    cairo_line_to(cr, 13, 28);
    cairo_curve_to(cr, 13, 14, 22, 7, 31, 7);
    cairo_curve_to(cr, 40, 7, 49, 14, 49, 28);
    cairo_line_to(cr, 49, 48);
    // Hem: four scallops that ripple with the phase
    for (int i = 0; i < 4; ++i) {
        // Four scallops of 9 run from x 49 back to 13, exactly where the outline began, so the
        // closing line adds no step. The 1.6 offset per scallop makes the ripple travel along the
        // hem, with dips between 3.8 and 8.2.
        double x0 = 49 - i * 9, x1 = x0 - 9;
        double dip = 6 + 2.2 * std::sin(wave + i * 1.6);
        cairo_curve_to(cr, x0 - 2, 48 + dip, x1 + 2, 48 + dip, x1, 48);
    }
    cairo_close_path(cr);
    bodyFill(cr, 2, 31, 28, 22);
    // Arms
    for (int s = -1; s <= 1; s += 2) {
        // Multiplying the sine by the side makes the arms move in opposite directions: while one
        // rises by 1.5 the other drops by the same amount.
        double ax = 31 + s * 18, ay = 33 + s * std::sin(wave) * 1.5;
        cairo_move_to(cr, 31 + s * 17, 30);
        cairo_curve_to(cr, ax + s * 5, ay - 2, ax + s * 6, ay + 4, 31 + s * 17, 38);
        cairo_close_path(cr);
        setCol(cr, wisplingLight(2).darker(0.08));
        cairo_fill_preserve(cr);
        strokeCol(cr, wisplingDark(2).darker(0.45), 1.5);
    }
    // Hollow eyes and an "oo" mouth
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        cairo_translate(cr, 31 + s * 6.5, 24);
        cairo_scale(cr, 1, 1.45);
        cairo_arc(cr, 0, 0, 3.6, 0, 2 * kPi);
        cairo_restore(cr);
        setCol(cr, hex(0x1b2140));
        cairo_fill(cr);
        cairo_arc(cr, 31 + s * 6.5 - 1.2, 21.8, 1.1, 0, 2 * kPi);
        setCol(cr, {1, 1, 1, 0.8});
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 31, 35.5);
    // The mouth's stretch swings between 0.95 and 1.45, so it opens and narrows once per loop.
    cairo_scale(cr, 1, 1.2 + 0.25 * std::sin(wave));
    cairo_arc(cr, 0, 0, 3.2, 0, 2 * kPi);
    cairo_restore(cr);
    setCol(cr, hex(0x1b2140));
    cairo_fill(cr);
    // Blush
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, 31 + s * 12, 31, 2.6, 0, 2 * kPi);
        setCol(cr, hex(0xff9ab8, 0.45));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Brown: a gourdling, a wide ribbed pumpkin with a curly stem and a carved face.
static void gourd(cairo_t* cr, double ph) {
    // Squash and stretch: at 1.05 the body is five percent taller and about 2.4 percent narrower,
    // which makes it seem soft. The transform pivots on (31, 55), so the base stays planted while
    // the top moves.
    double sq = 1 + 0.05 * std::sin(ph * 2 * kPi);
    // Ranges from 0.6 to 1 and runs slightly out of step with the squash. It steers the face
    // colour below, where up to 0.4 of the deeper orange is mixed into the yellow for a flicker.
    double glowK = 0.6 + 0.4 * (0.5 + 0.5 * std::sin(ph * 2 * kPi + 1));
    cairo_save(cr);
    cairo_translate(cr, 31, 55);
    cairo_scale(cr, 1 / std::sqrt(sq), sq);
    cairo_translate(cr, -31, -55);
    glow(cr, 31, 36, 28, hex(0xffb040, 0.3));
    // Stem
    cairo_move_to(cr, 29, 16);
    cairo_curve_to(cr, 28, 10, 31, 6, 36, 5);
    cairo_line_to(cr, 37, 9);
    cairo_curve_to(cr, 34, 10, 33, 13, 34, 17);
    cairo_close_path(cr);
    setCol(cr, hex(0x4f6b2a));
    cairo_fill_preserve(cr);
    strokeCol(cr, hex(0x26351a), 1.5);
    // Leaf
    cairo_move_to(cr, 33, 12);
    cairo_curve_to(cr, 39, 6, 46, 9, 47, 12);
    cairo_curve_to(cr, 42, 15, 37, 15, 33, 12);
    setCol(cr, hex(0x6f9a38));
    cairo_fill(cr);
    // Body: overlapping lobes
    const double lobes[5][3] = {{17, 36, 12}, {45, 36, 12}, {23, 35, 14}, {39, 35, 14}, {31, 35, 15}};
    // The lobes go from the outside in and the middle one comes last, so each outline left showing
    // reads as a rib. They all share one gradient centre, which shades them as a single body
    // instead of five separate balls.
    for (auto& l : lobes) {
        cairo_save(cr);
        cairo_translate(cr, l[0], l[1]);
        cairo_scale(cr, 1, 1.32);
        cairo_arc(cr, 0, 0, l[2], 0, 2 * kPi);
        cairo_restore(cr);
        bodyFill(cr, 3, 31, 36, 24);
    }
    // Carved face glowing from inside
    Col fire = hex(0xfff07a).mix(hex(0xff9a20), 1 - glowK);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, 31 + s * 3.5, 32);
        cairo_line_to(cr, 31 + s * 11, 32);
        cairo_line_to(cr, 31 + s * 7, 25);
        cairo_close_path(cr);
    }
    setCol(cr, fire);
    cairo_fill(cr);
    cairo_move_to(cr, 20, 39);
    cairo_line_to(cr, 24, 42);
    cairo_line_to(cr, 27, 39.5);
    cairo_line_to(cr, 31, 43);
    cairo_line_to(cr, 35, 39.5);
    cairo_line_to(cr, 38, 42);
    cairo_line_to(cr, 42, 39);
    cairo_curve_to(cr, 40, 48, 22, 48, 20, 39);
    cairo_close_path(cr);
    // The fire colour set for the eyes is still the source here, so eyes and mouth flicker
    // together. Setting another colour between the two fills would break that.
    cairo_fill(cr);
    cairo_restore(cr);
}

// Purple: a bat, wide scalloped wings, pointed ears, glowing eyes.
static void bat(cairo_t* cr, double ph) {
    double flap = std::sin(ph * 2 * kPi);  // -1 down, 1 up
    glow(cr, 31, 32, 26, hex(0xc080ff, 0.3));
    for (int s = -1; s <= 1; s += 2) {
        // The tips travel from row 11 at the top of the beat to row 29 at the bottom. The side
        // factor mirrors x alone, so both wings beat together.
        double tipY = 20 - flap * 9, tipX = 31 + s * 29;
        cairo_move_to(cr, 31 + s * 6, 26);
        cairo_curve_to(cr, 31 + s * 14, 22 - flap * 4, 31 + s * 22, tipY - 2, tipX, tipY);
        // Scalloped trailing edge, three fingers
        double ex = tipX, ey = tipY;
        for (int k = 1; k <= 3; ++k) {
            double nx = 31 + s * (29 - k * 7.5), ny = tipY + k * (12 + flap * 1.5) / 3 + 10;
            // The last finger is pinned to a fixed point on the body instead of following the tip.
            // Without this the wing would pull away from the body as it flaps.
            if (k == 3) { nx = 31 + s * 7; ny = 40; }
            cairo_curve_to(cr, ex - s * 1, ey + 8, nx + s * 3, ny - 5, nx, ny);
            ex = nx;
            ey = ny;
        }
        cairo_close_path(cr);
        bodyFill(cr, 4, 31, 30, 30);
        // Wing bones
        cairo_move_to(cr, 31 + s * 7, 28);
        cairo_line_to(cr, tipX - s * 3, tipY + 2);
        strokeCol(cr, wisplingDark(4).darker(0.3).alpha(0.7), 1.2);
    }
    // Body and ears
    cairo_move_to(cr, 22, 22);
    cairo_line_to(cr, 23, 8);
    cairo_line_to(cr, 28, 16);
    cairo_line_to(cr, 34, 16);
    cairo_line_to(cr, 39, 8);
    cairo_line_to(cr, 40, 22);
    cairo_curve_to(cr, 44, 30, 42, 46, 31, 48);
    cairo_curve_to(cr, 20, 46, 18, 30, 22, 22);
    cairo_close_path(cr);
    // Painted after the wings so that the body covers their inner ends and outlines.
    bodyFill(cr, 4, 31, 28, 18);
    // Belly
    cairo_save(cr);
    cairo_translate(cr, 31, 38);
    cairo_scale(cr, 1, 1.2);
    cairo_arc(cr, 0, 0, 6, 0, 2 * kPi);
    cairo_restore(cr);
    setCol(cr, wisplingLight(4).lighter(0.35).alpha(0.7));
    cairo_fill(cr);
    // Glowing slanted eyes and two fangs
    for (int s = -1; s <= 1; s += 2) {
        glow(cr, 31 + s * 5, 25, 6, hex(0xffe14a, 0.6));
        cairo_move_to(cr, 31 + s * 1.8, 24);
        cairo_line_to(cr, 31 + s * 8.5, 22);
        cairo_line_to(cr, 31 + s * 6.5, 28);
        cairo_close_path(cr);
        setCol(cr, hex(0xffec70));
        cairo_fill(cr);
        cairo_arc(cr, 31 + s * 5.2, 25.5, 1.2, 0, 2 * kPi);
        setCol(cr, hex(0x2a0a30));
        cairo_fill(cr);
        cairo_move_to(cr, 31 + s * 1, 31);
        cairo_line_to(cr, 31 + s * 3.6, 31);
        cairo_line_to(cr, 31 + s * 2.3, 35);
        cairo_close_path(cr);
        setCol(cr, hex(0xffffff));
        cairo_fill(cr);
    }
}

// Places one creature by its centre. The figures are drawn in a 62 by 62 box, so the last
// translation brings the box's middle, (31, 31), to the origin before scaling. Phase counts loops,
// so 1.1 shows the same pose as 0.1.
void wispling(cairo_t* cr, int colour, double cx, double cy, double scale, double phase) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -31, -31);
    switch (colour) {
    case 1: flameImp(cr, phase); break;
    case 2: ghost(cr, phase); break;
    case 3: gourd(cr, phase); break;
    default: bat(cr, phase); break;
    }
    cairo_restore(cr);
}

// A frame of a Wispling's idle loop: params colour=1..4 frame=i of=n
static void rWispling(cairo_t* cr, const Entry& e, int w, int h) {
    // Frames count from 1: of four, frame 1 has phase 0 and frame 4 has 0.75. Phase 1 is never
    // drawn for them, since it equals frame 1 and would make the loop pause.
    double ph = (e.num("frame", 1) - 1) / e.num("of", 4);
    wispling(cr, int(e.num("colour", 1)), w / 2.0, h / 2.0, w / 62.0, ph);
}

// Common backing for board cells and special tiles, so they line up when one is drawn over the
// other. The rim's alpha is 0.35 plus rimGlow: a plain cell gets 0.35 and a super tile 0.95, so
// rimGlow should stay at or below 0.65.
static void tileBase(cairo_t* cr, int w, int h, const Col& rim, double rimGlow) {
    roundRect(cr, 2, 2, w - 4, h - 4, 10);
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h * 0.4, 4, w / 2.0, h / 2.0, w * 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.26, 0.16, 0.40, 0.92);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.09, 0.05, 0.18, 0.92);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeCol(cr, rim.alpha(0.35 + rimGlow), 1.6);
    roundRect(cr, 5, 4, w - 10, h * 0.35, 8);
    fillVertical(cr, 4, 4 + h * 0.35, {1, 1, 1, 0.07}, {1, 1, 1, 0});
}

// The same shape as a special tile but with the faintest rim, so that plain cells recede behind
// whatever stands on them.
void drawCellBack(cairo_t* cr, int w, int h) { tileBase(cr, w, h, hex(0x9a7bd6), 0.0); }

// Left empty: the cell backs are part of the round's background, so a
// plain tile costs the renderer only its creature.
static void rTileBlank(cairo_t*, const Entry&, int, int) {}

// Gold crown for super tiles
static void crown(cairo_t* cr, double cx, double cy, double s) {
    // The outline scales with s around (cx, cy) and reaches from 9 above to 5 below it. Line
    // widths do not scale, so a very small crown would look heavy.
    cairo_move_to(cr, cx - 10 * s, cy + 5 * s);
    cairo_line_to(cr, cx - 12 * s, cy - 6 * s);
    cairo_line_to(cr, cx - 5 * s, cy - 1 * s);
    cairo_line_to(cr, cx, cy - 9 * s);
    cairo_line_to(cr, cx + 5 * s, cy - 1 * s);
    cairo_line_to(cr, cx + 12 * s, cy - 6 * s);
    cairo_line_to(cr, cx + 10 * s, cy + 5 * s);
    cairo_close_path(cr);
    fillVertical(cr, cy - 9 * s, cy + 5 * s, hex(0xfff2a0), hex(0xe0a020), true);
    strokeCol(cr, hex(0x6b4200), 1.3);
    for (int i = -1; i <= 1; ++i) {
        cairo_arc(cr, cx + i * 5 * s, cy + 2 * s, 1.4 * s, 0, 2 * kPi);
        setCol(cr, i == 0 ? hex(0xe8203a) : hex(0x30c0ff));
        cairo_fill(cr);
    }
}

// Super tile of a colour: params colour=r|b|y|p
void drawSuperTile(cairo_t* cr, int c) {
    // The size is fixed because this is also drawn inside hint pictures. Callers that need another
    // size scale the context first, as rSuper does.
    const int w = 62, h = 62;
    tileBase(cr, w, h, wisplingLight(c), 0.6);
    roundRect(cr, 2, 2, w - 4, h - 4, 10);
    setCol(cr, wisplingLight(c).alpha(0.25));
    cairo_fill(cr);
    // The star is turned by 22.5 degrees, half the step between its eight points, and sits 3 lower
    // than the tile's centre to balance the crown.
    starPath(cr, w / 2.0, h / 2.0 + 3, 8, 30, 22, kPi / 8);
    setCol(cr, wisplingLight(c).lighter(0.5).alpha(0.35));
    cairo_fill(cr);
    // Drawn at 0.82 and 5 below centre to leave room for the crown, which takes up rows 0 to 14.
    // Phase 0 is a still pose, as the tile itself does not animate.
    wispling(cr, c, w / 2.0, h / 2.0 + 5, 0.82, 0.0);
    crown(cr, w / 2.0, 9, 1.0);
}

static void rSuper(cairo_t* cr, const Entry& e, int w, int h) {
    cairo_save(cr);
    cairo_scale(cr, w / 62.0, h / 62.0);
    drawSuperTile(cr, colourIndex(e.get("colour", "r")));
    cairo_restore(cr);
}

static void rBomb(cairo_t* cr, const Entry& e, int w, int h) {
    tileBase(cr, w, h, pal::pumpkin, 0.5);
    // The backing follows the image size but the icon's radius is a fixed 22, so an image much
    // larger than 62 would show a small bomb. The lane, remover, splash and timer tiles have fixed
    // icon sizes too.
    iconBomb(cr, w / 2.0, h / 2.0 + 3, 22);
}

static void rLaneCross(cairo_t* cr, const Entry& e, int w, int h) {
    tileBase(cr, w, h, pal::ghost, 0.6);
    glow(cr, w / 2.0, h / 2.0, 28, pal::ghost.alpha(0.45));
    iconCross4(cr, w / 2.0, h / 2.0, 25);
}

static void rLaneStar(cairo_t* cr, const Entry& e, int w, int h) {
    tileBase(cr, w, h, pal::gold, 0.6);
    glow(cr, w / 2.0, h / 2.0, 28, pal::gold.alpha(0.45));
    iconStar8(cr, w / 2.0, h / 2.0, 26);
}

static void rSameRemover(cairo_t* cr, const Entry& e, int w, int h) {
    int c = colourIndex(e.get("colour", "r"));
    tileBase(cr, w, h, wisplingLight(c), 0.6);
    iconTarget(cr, w / 2.0, h / 2.0, 26, c);
}

static void rSplashTile(cairo_t* cr, const Entry& e, int w, int h) {
    int c = colourIndex(e.get("colour", "r"));
    tileBase(cr, w, h, wisplingLight(c), 0.6);
    iconSplash(cr, w / 2.0, h / 2.0, 26, wisplingLight(c), true);
}

static void rTimerTile(cairo_t* cr, const Entry& e, int w, int h) {
    // No backing is drawn here, so the clock and its glow stand free on whatever lies behind.
    glow(cr, w / 2.0, h / 2.0, w / 2.0, pal::ghost.alpha(0.5));
    iconClock(cr, w / 2.0, h / 2.0, 26, true);
}

// Rotating glow under a super tile: params colour=r|b|y|p
static void rSuperGlow(cairo_t* cr, const Entry& e, int w, int h) {
    int c = colourIndex(e.get("colour", "r"));
    Col lt = wisplingLight(c).lighter(0.3);
    double cx = w / 2.0, cy = h / 2.0, R = w / 2.0;
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, R * 0.2, cx, cy, R);
    cairo_pattern_add_color_stop_rgba(p, 0, lt.r, lt.g, lt.b, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, lt.r, lt.g, lt.b, 0.5);
    cairo_pattern_add_color_stop_rgba(p, 1, lt.r, lt.g, lt.b, 0);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays at 30 degree steps, each 10 degrees to either side, so 20 degrees of light
        // alternate with 10 of gap. The pattern repeats every 30 degrees, so a rotation need not
        // run a full turn to look continuous.
        double a = i * kPi / 6, da = kPi / 18;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + R * std::cos(a - da), cy + R * std::sin(a - da));
        cairo_line_to(cr, cx + R * std::cos(a + da), cy + R * std::sin(a + da));
        cairo_close_path(cr);
    }
    // The gradient reaches zero at R, which hides the rays' straight outer ends.
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // A softer disc over the rays fills the gaps near the middle, so the burst has no dark wedges
    // close to the tile.
    glow(cr, cx, cy, R * 0.8, lt.alpha(0.6));
}

// Soft glow under a selected tile: params colour
static void rGlow(cairo_t* cr, const Entry& e, int w, int h) {
    Col c = parseCol(e.get("colour"), pal::ghost);
    // Two layers, a wide one in the given colour and a lighter, narrower one on top, make the
    // centre look hotter. The ring at 0.4 of the width goes on last to give the selection a clear
    // edge.
    glow(cr, w / 2.0, h / 2.0, w / 2.0, c.alpha(1.0));
    glow(cr, w / 2.0, h / 2.0, w * 0.36, c.lighter(0.6).alpha(0.9));
    cairo_arc(cr, w / 2.0, h / 2.0, w * 0.4, 0, 2 * kPi);
    strokeCol(cr, c.lighter(0.7), 3);
}

// A round-clock bar segment: params colour
static void rTimerBar(cairo_t* cr, const Entry& e, int w, int h) {
    Col c = parseCol(e.get("colour"), pal::slime);
    // The fill runs the full width with square ends and varies just from top to bottom, so
    // segments set side by side join without a seam. One pixel above and below stays transparent.
    cairo_rectangle(cr, 0, 1, w, h - 2);
    fillVertical(cr, 1, h - 1, c.lighter(0.45), c.darker(0.3));
    cairo_rectangle(cr, 0, 2, w, h * 0.3);
    setCol(cr, {1, 1, 1, 0.3});
    cairo_fill(cr);
}

// The jack-o'-lantern by the clock
static void rPumpkin(cairo_t* cr, const Entry& e, int w, int h) {
    // Glow and pumpkin share a centre 2 below the middle of the image, and both scale with the
    // width, so the glow shows evenly around the sides.
    glow(cr, w / 2.0, h / 2.0 + 2, w / 2.0, pal::pumpkin.alpha(0.4));
    iconPumpkin(cr, w / 2.0, h / 2.0 + 2, w * 0.42);
}

// Counterpart of addSceneRecipes for the board. The two share no names, so they can fill the same
// map in either order.
void addTileRecipes(RecipeMap& m) {
    m["wispling"] = rWispling;
    m["tile_blank"] = rTileBlank;
    m["super_tile"] = rSuper;
    m["bomb_tile"] = rBomb;
    m["lane_cross_tile"] = rLaneCross;
    m["lane_star_tile"] = rLaneStar;
    m["same_remover_tile"] = rSameRemover;
    m["splash_tile"] = rSplashTile;
    m["timer_tile"] = rTimerTile;
    m["super_glow"] = rSuperGlow;
    m["glow"] = rGlow;
    m["timer_bar"] = rTimerBar;
    m["pumpkin"] = rPumpkin;
}

}  // namespace assetgen
