// Full-screen backgrounds, panels, popups and the text pages (hints, instructions, credits).
#include <cmath>
#include <sstream>
#include "tools/assetgen/recipes.h"

namespace assetgen {

// Backgrounds are 480x854 and centred in the window: the design point (x, y) of a
// screen that adds its tall-window offset lands on image row 827 - y.
static double row(double designY) { return 827 - designY; }

// Outline width follows the size at nine percent, so size 46 gets 4.14 and a small heading keeps
// the same look. The maximum width is left alone here, and callers whose text may run long set it
// on the returned style.
static TextStyle titleStyle(double size, const Col& c = pal::pumpkin) {
    TextStyle st;
    st.size = size;
    st.fill = c;
    st.outline = hex(0x1a0a26);
    st.outlineWidth = size * 0.09;
    st.shadow = true;
    return st;
}

static void title(cairo_t* cr, const std::string& s, double cx, double cy, double size, const Col& c = pal::pumpkin,
                  double maxWidth = 440) {
    glowEllipse(cr, cx, cy, std::min(size * 3.2, maxWidth / 2), size * 1.2, c.alpha(0.22));
    // The fill is a lighter tint of the colour used for the halo, which keeps the letters distinct
    // from their own glow.
    TextStyle st = titleStyle(size, c.lighter(0.2));
    st.maxWidth = maxWidth;
    textCentred(cr, s, cx, cy, st);
}

// Unlike titleStyle, the outline stays one unit wide at whatever size is asked for. It is nearly
// black, so callers that put dark text on a pale card set the width to zero afterwards.
static TextStyle bodyStyle(double size, const Col& c = pal::bone) {
    TextStyle st;
    st.size = size;
    st.fill = c;
    st.bold = true;
    st.outline = hex(0x140b2b);
    st.outlineWidth = 1.0;
    return st;
}

// A low graveyard line across the bottom of a scene
static void graveyard(cairo_t* cr, int w, int h, double y, unsigned long long seed, const Col& c) {
    // The layout comes from the seed rather than from global state, so a scene changes its stones
    // by changing the number it passes in. The ground line takes seed + 3 to stay independent of
    // the stones.
    Rng rng(seed);
    for (int i = 0; i < 7; ++i) {
        double x = rng.range(10, w - 10), gh = rng.range(26, 48);
        gravestone(cr, x, y + rng.range(-6, 6), gh * 0.6, gh, c, rng.next() < 0.35);
    }
    // The ground goes on after the stones, in the same colour, so their lower parts merge with it
    // into one silhouette. Drawn first, it would leave the stones standing on top of it.
    hills(cr, w, h, y + 8, 6, c, seed + 3);
}

// Shared backdrop, painted from far to near: sky, then three ridges that get lower, flatter and
// darker. At height 854 they sit near rows 564, 649 and 752. Each ridge has its own offset from
// the seed, as equal seeds would risk giving them matching outlines.
static void spookyScene(cairo_t* cr, int w, int h, unsigned long long seed, bool moon) {
    nightSky(cr, w, h, hex(0x0b0a2a), hex(0x3b1b5e), seed, 140, moon, 372, 150, 52);
    hills(cr, w, h, h * 0.66, 22, hex(0x24143f), seed + 1);
    hills(cr, w, h, h * 0.76, 18, hex(0x1a0f31), seed + 2);
    hills(cr, w, h, h * 0.88, 14, hex(0x100a22), seed + 3);
}

// The middle stays clear out to 0.3 of the height, then black rises to alpha k at 0.75 of it. On a
// 480x854 image that is 256 to 640 pixels, and since a corner is about 490 from the centre it gets
// roughly 0.61 of k. The side edges at mid-height, 240 away, stay untouched.
static void vignette(cairo_t* cr, int w, int h, double k) {
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.3, w / 2.0, h / 2.0, h * 0.75);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, k);
    // The context takes its own reference to the pattern, which is why it can be destroyed right
    // after painting. The paint ignores paths and covers the whole image, so whatever must keep
    // its full brightness has to be drawn after this call.
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// The haunted house on its hill, seen from the main menu
static void manor(cairo_t* cr, double x, double y, double s, const Col& c) {
    // The outline is in local units with the base at y 0, the roof going negative, and x running
    // from -70 to 70. So (x, y) is the middle of the base, and a scale of 0.9 gives a house 126
    // wide and 148.5 tall.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, -60, 0);
    cairo_line_to(cr, -60, -60);
    cairo_line_to(cr, -70, -60);
    cairo_line_to(cr, -40, -95);
    cairo_line_to(cr, -10, -60);
    cairo_line_to(cr, -20, -60);
    cairo_line_to(cr, -20, -80);
    cairo_line_to(cr, 10, -120);
    cairo_line_to(cr, 10, -150);
    cairo_line_to(cr, 16, -165);
    cairo_line_to(cr, 22, -150);
    cairo_line_to(cr, 22, -120);
    cairo_line_to(cr, 50, -80);
    cairo_line_to(cr, 50, -50);
    cairo_line_to(cr, 70, -50);
    cairo_line_to(cr, 70, 0);
    cairo_close_path(cr);
    setCol(cr, c);
    cairo_fill(cr);
    // Top-left corners of the lit windows in the same local units. Panes are 8 by 12, so the glow
    // offset of (4, 6) below puts the light at the middle of the pane. A change to the roofline
    // must keep these points inside the outline.
    const double win[][2] = {{-45, -50}, {-32, -50}, {5, -90}, {25, -90}, {5, -60}, {25, -60}, {55, -35}, {14, -135}};
    for (auto& wv : win) {
        glow(cr, wv[0] + 4, wv[1] + 6, 12, hex(0xffb040, 0.35));
        cairo_rectangle(cr, wv[0], wv[1], 8, 12);
        setCol(cr, hex(0xffd36a));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

static void bush(cairo_t* cr, double x, double y, double r, const Col& c) {
    // Five overlapping circles half a radius apart, shrinking outwards. The two minus signs
    // cancel, so outer circles sit lower: with r 36 the middle one has radius 25.2, and the end
    // ones have 19.44 and drop by 5.76. They share one path and one fill, so a translucent colour
    // would not build up where they overlap.
    for (int i = -2; i <= 2; ++i) {
        cairo_arc(cr, x + i * r * 0.5, y - std::abs(i) * -r * 0.08, r * (0.7 - std::abs(i) * 0.08), 0, 2 * kPi);
    }
    setCol(cr, c);
    cairo_fill(cr);
}

static void rBgMenu(cairo_t* cr, const Entry& e, int w, int h) {
    // Order matters throughout this scene, since later shapes cover earlier ones: backdrop, hill,
    // manor, trees, graves, bushes, pumpkins, and last the translucent path.
    spookyScene(cr, w, h, 11, true);
    // The manor's hill
    cairo_move_to(cr, -20, row(230));
    // The crest is at row(472), image row 355, while the manor's base is at row(466), image row
    // 361. Those six pixels sink the middle of the house into the hill, so the two heights should
    // be moved together.
    cairo_curve_to(cr, -10, row(420), 60, row(472), 110, row(472));
    cairo_curve_to(cr, 170, row(472), 250, row(420), 300, row(300));
    cairo_line_to(cr, 300, h);
    cairo_line_to(cr, -20, h);
    cairo_close_path(cr);
    setCol(cr, hex(0x1e1138));
    cairo_fill(cr);
    manor(cr, 104, row(466), 0.9, hex(0x0e0820));
    deadTree(cr, 440, row(230), 230, hex(0x0b0618), 5);
    deadTree(cr, 18, row(360), 150, hex(0x0b0618), 9);
    graveyard(cr, w, h, row(60), 21, hex(0x0a0618));
    // Dark bushes where the eyes blink
    bush(cr, 63, row(262), 36, hex(0x0a0618));
    // The bushes are tied to fixed design points because the blinking eyes are placed over them
    // separately. Moving one here means moving its eyes as well.
    bush(cr, 42, row(116), 34, hex(0x070412));
    bush(cr, 425, row(110), 36, hex(0x070412));
    // A few pumpkins glowing along the path
    iconPumpkin(cr, 250, row(40), 18);
    iconPumpkin(cr, 360, row(90), 14, 0.8);
    iconPumpkin(cr, 150, row(95), 12, 0.7);
    // Winding path towards the manor
    cairo_move_to(cr, 210, h);
    // The path narrows from 80 pixels at the image bottom (x 210 to 290) to 6 at the manor's base
    // line (x 112 to 118), which gives the sense of distance. Its fill has alpha 0.35, so the
    // pumpkin at x 250 is tinted by it and not hidden.
    cairo_curve_to(cr, 250, row(150), 130, row(330), 112, row(466));
    cairo_line_to(cr, 118, row(466));
    cairo_curve_to(cr, 150, row(330), 310, row(150), 290, h);
    cairo_close_path(cr);
    setCol(cr, hex(0x3a2a50, 0.35));
    cairo_fill(cr);
}

// Shrinks the size in three percent steps until the text fits 456 pixels, then draws it twice for
// a two-tone look. The 0.22 added to the measured width is one outline of 0.11 on either side. The
// requested size is therefore an upper limit, and the halo is computed from the reduced one.
static void gameTitle(cairo_t* cr, double cx, double cy, double size) {
    while (textWidth(cr, "GLOAMHOLLOW", size, true) + size * 0.22 > 456) size *= 0.97;
    glowEllipse(cr, cx, cy, 240, size * 1.6, pal::pumpkin.alpha(0.22));
    TextStyle st = titleStyle(size, hex(0xffa530));
    st.outlineWidth = size * 0.11;
    textCentred(cr, "GLOAMHOLLOW", cx, cy, st);
    // The second pass is clipped to a band from 0.1 of the size above the centre line downwards,
    // so the darker orange lands on the lower part of the letters. A cairo clip can be narrowed
    // but not widened, so the save and restore pair is what lifts it again.
    cairo_save(cr);
    cairo_rectangle(cr, 0, cy - size * 0.1, 480, size);
    cairo_clip(cr);
    st.fill = hex(0xff6a1a);
    // Outline and shadow are off for the second pass. Otherwise they would be painted again inside
    // the band, over the faces of neighbouring letters from the first pass.
    st.outlineWidth = 0;
    st.shadow = false;
    textCentred(cr, "GLOAMHOLLOW", cx, cy, st);
    cairo_restore(cr);
}

// The menu's overlay: title, the level plate; the rest stays clear.
static void rMenuOverlay(cairo_t* cr, const Entry& e, int w, int h) {
    gameTitle(cr, 240, row(600), 50);
    TextStyle sub = bodyStyle(17, pal::ghost);
    textCentred(cr, "a midnight match of the Wisplings", 240, row(557), sub);
    // Subtracting 2.5 centres four figures on x 240, at 159, 213, 267 and 321. The phase differs
    // per figure so that they are not all caught in the same pose.
    for (int c = 1; c <= 4; ++c) wispling(cr, c, 240 + (c - 2.5) * 54, row(513), 0.68, 0.1 * c);
    // Level plate
    panel(cr, 192, row(224.9) - 22, 112, 44, 22, hex(0x3b1b5e), pal::gold);
    TextStyle lv = bodyStyle(13, pal::gold);
    textCentred(cr, "LEVEL", 248, row(224.9) - 33, lv);
}

static void board(cairo_t* cr) {
    // Board well: cells span x 26..460, design y 74..570
    double x0 = 20, x1 = 466, y0 = row(576), y1 = row(68);
    // The well is the cell area with a six-pixel margin on all sides: seven cells of 62 make x 26
    // to 460, and eight make design y 74 to 570. The insane overlay repeats these edges, so both
    // must change together.
    panel(cr, x0, y0, x1 - x0, y1 - y0, 18, hex(0x1a0f31), hex(0x7a5ab0));
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 8; ++r) {
            // Row 0 is the bottom row because design y points up. Its centre is at design 105,
            // image row 722, and row 7 is at design 539, image row 288.
            double cx = 57 + 62 * c, cy = row(105 + 62 * r);
            cairo_save(cr);
            // drawCellBack paints from its own origin, so the cell's centre is moved back by half
            // of 62 to reach its top-left corner.
            cairo_translate(cr, cx - 31, cy - 31);
            drawCellBack(cr, 62, 62);
            cairo_restore(cr);
        }
}

static void rBgRound(cairo_t* cr, const Entry& e, int w, int h) {
    // The vignette comes before the board, so the edges of the scene darken while the cells keep
    // their brightness. The graves come after the board and may overlap its lower edge.
    spookyScene(cr, w, h, 31, true);
    vignette(cr, w, h, 0.5);
    board(cr);
    graveyard(cr, w, h, row(30), 41, hex(0x070412));
    // Clock track from x 43 at design y 598
    roundRect(cr, 38, row(618), 400, 24, 12);
    // Design y 618 is the upper edge here: it maps to image row 209 and 594 to row 233, the 24
    // pixels of the track. The stroke that follows reuses this path, so the fill must not consume
    // it.
    fillVertical(cr, row(618), row(594), hex(0x0d0820), hex(0x24143f), true);
    strokeCol(cr, pal::pumpkin, 2);
}

// A dark veil with a panel in the middle (pause screen)
static void rBgPause(cairo_t* cr, const Entry& e, int w, int h) {
    // No backdrop is painted, just a veil with alpha 0.78, so whatever lies behind the image still
    // shows faintly outside the panel.
    cairo_rectangle(cr, 0, 0, w, h);
    setCol(cr, hex(0x0b0618, 0.78));
    cairo_fill(cr);
    // Heights are written as row(lower) - row(upper) because row() flips the axis. Here 707 - 197
    // gives 510, and swapping the terms would make the height negative.
    panel(cr, 30, row(630), 420, row(120) - row(630), 28, hex(0x2a1746), pal::violet.lighter(0.3));
    title(cr, "PAUSED", 240, row(660), 46);
    TextStyle st = bodyStyle(15, pal::ghost);
    textCentred(cr, "The Wisplings hold their breath...", 240, row(470), st);
    for (int c = 1; c <= 4; ++c) wispling(cr, c, 150 + (c - 1) * 60, row(418), 0.6, 0.2 * c);
}

static void slider(cairo_t* cr, double y, const std::string& label, bool music) {
    TextStyle st = bodyStyle(22, pal::gold);
    // All parts hang off one design y: the label 48 pixels above the track's centre line, the
    // track 8 either side of it, and the icons just outside its ends at x 60 and 410.
    textCentred(cr, label, 240, row(y) - 48, st);
    roundRect(cr, 60, row(y) - 8, 350, 16, 8);
    fillVertical(cr, row(y) - 8, row(y) + 8, hex(0x0d0820), hex(0x3a2460), true);
    strokeCol(cr, pal::violet.lighter(0.3), 2);
    iconNamed(cr, "mute", 40, row(y), 13);
    iconNamed(cr, "speaker", 440, row(y), 13);
    (void)music;
}

static void rBgSettings(cairo_t* cr, const Entry& e, int w, int h) {
    spookyScene(cr, w, h, 51, true);
    vignette(cr, w, h, 0.4);
    panel(cr, 20, row(560), 440, row(150) - row(560), 28, hex(0x2a1746), pal::violet.lighter(0.3));
    title(cr, "SETTINGS", 240, row(640), 46);
    // Design y 400 and 230 become image rows 427 and 597. With labels 48 above them, both sliders
    // stay inside the panel, which spans rows 267 to 677.
    slider(cr, 400, "MUSIC", true);
    slider(cr, 230, "SOUND EFFECTS", false);
}

static void rBgResults(cairo_t* cr, const Entry& e, int w, int h) {
    spookyScene(cr, w, h, 61, true);
    vignette(cr, w, h, 0.45);
    title(cr, "TIME'S UP!", 240, row(600), 50);
    // Parchment card for the numbers
    roundRect(cr, 36, row(520), 408, row(245) - row(520), 24);
    fillVertical(cr, row(520), row(245), hex(0xfff3da), hex(0xe6cfa6), true);
    strokeCol(cr, hex(0x8a5a2a), 3);
    TextStyle cap = bodyStyle(13, hex(0x6b35a8));
    // The shared style's dark outline would thicken and muddy small dark letters on a pale card,
    // so it is dropped. The smaller label style is copied from this one afterwards and inherits
    // the setting.
    cap.outlineWidth = 0;
    textCentred(cr, "LEVEL PROGRESS", 249.75, row(485), cap);
    textCentred(cr, "YOUR SCORE", 229.77, row(410), cap);
    iconCoin(cr, 160, row(279), 13);  // clear of a three-digit star count
    iconBrick(cr, 270, row(279), 13);
    TextStyle lbl = cap;
    lbl.size = 11;
    textCentred(cr, "STARS", 199.85, row(258), lbl);
    textCentred(cr, "BRICKS", 306.95, row(258), lbl);
    graveyard(cr, w, h, row(20), 71, hex(0x070412));
}

static void rBgInventory(cairo_t* cr, const Entry& e, int w, int h) {
    // The final flag leaves the moon out, unlike the other scenes built on this backdrop.
    spookyScene(cr, w, h, 81, false);
    vignette(cr, w, h, 0.5);
    title(cr, "INVENTORY", 240, row(600), 42);
    TextStyle st = bodyStyle(14, pal::ghost);
    textCentred(cr, "Unlock power-ups, then take them into a round", 240, row(565), st);
}

static void rBgInstructions(cairo_t* cr, const Entry& e, int w, int h) {
    spookyScene(cr, w, h, 91, true);
    vignette(cr, w, h, 0.5);
    title(cr, "HOW TO PLAY", 240, row(560), 42);
}

static void rBgCredits(cairo_t* cr, const Entry& e, int w, int h) {
    spookyScene(cr, w, h, 101, true);
    vignette(cr, w, h, 0.55);
    title(cr, "CREDITS", 240, row(700), 46);
    // Trees and graves are placed from the image height instead of through row(), so they stay at
    // the bottom edge if the height changes, while the title keeps its design position.
    deadTree(cr, 30, h - 40, 260, hex(0x070412), 3);
    deadTree(cr, 455, h - 40, 220, hex(0x070412), 4);
    graveyard(cr, w, h, h - 30, 111, hex(0x070412));
}

static void rSplash(cairo_t* cr, const Entry& e, int w, int h) {
    // Coordinates here are plain image rows and skip the design flip used by the other full-height
    // scenes. The sky is set up directly because the moon is larger and more central than the
    // shared backdrop's. The title comes after the creatures so that nothing covers it.
    nightSky(cr, w, h, hex(0x080820), hex(0x3b1b5e), 121, 200, true, 240, 300, 110);
    hills(cr, w, h, h * 0.72, 26, hex(0x1a0f31), 122);
    hills(cr, w, h, h * 0.84, 16, hex(0x0c0720), 123);
    iconGhost(cr, 170, 300, 44, hex(0xe8f4ff, 0.9));
    iconPumpkin(cr, 240, 590, 64);
    for (int c = 1; c <= 4; ++c) wispling(cr, c, 60 + (c - 1) * 120, 690, 1.1, 0.15 * c);
    gameTitle(cr, 240, 450, 54);
    TextStyle st = bodyStyle(18, pal::ghost);
    textCentred(cr, "where the Wisplings gather at dusk", 240, 500, st);
}

static void rDim(cairo_t* cr, const Entry& e, int w, int h) {
    cairo_rectangle(cr, 0, 0, w, h);
    // A missing alpha falls back to 0.72. The vignette is laid over this veil, so the parameter is
    // the opacity at the centre and the outer parts end up darker than it.
    setCol(cr, hex(0x07040f, e.num("alpha", 0.72)));
    cairo_fill(cr);
    vignette(cr, w, h, 0.4);
}

static void rBgHowto(cairo_t* cr, const Entry& e, int w, int h) {
    cairo_rectangle(cr, 0, 0, w, h);
    setCol(cr, hex(0x0b0618, 0.9));
    cairo_fill(cr);
    // The panel covers image rows 287 to 757, and the title at row 227 sits above it on the veil.
    panel(cr, 14, row(540), 452, row(70) - row(540), 28, hex(0x2a1746), pal::violet.lighter(0.3));
    title(cr, "HOW TO PLAY", 240, row(600), 42);
}

// Generic panel: params colour, border, title
static void rPanel(cairo_t* cr, const Entry& e, int w, int h) {
    // The panel leaves 4 pixels at the left and top, 6 at the right and 8 at the bottom. Entries
    // may leave out either colour and get the violet defaults.
    panel(cr, 4, 4, w - 10, h - 12, 30, parseCol(e.get("colour"), hex(0x2a1746)),
          parseCol(e.get("border"), pal::violet.lighter(0.3)));
    // Cobwebs in the top corners
    for (int s = 0; s < 2; ++s) {
        // Pass 0 draws the left web and pass 1 the right one. The geometry is the same, with the
        // horizontal offsets negated for the right corner so that both webs open into the panel.
        double cx = s ? w - 8 : 8, cy = 8;
        setCol(cr, {1, 1, 1, 0.16});
        cairo_set_line_width(cr, 1);
        for (int i = 0; i <= 4; ++i) {
            double a = (s ? kPi / 2 : 0) + i * kPi / 8;
            cairo_move_to(cr, cx, cy);
            // Five threads of length 60 fan out from the corner at 22.5 degree steps, from level
            // along the top edge to straight down the side.
            cairo_line_to(cr, cx + (s ? -1 : 1) * 60 * std::cos(i * kPi / 8), cy + 60 * std::sin(i * kPi / 8));
            (void)a;
        }
        // Three rings at radii 17, 34 and 51, all short of the threads' ends. They are straight
        // chords between neighbouring threads, not arcs, which gives the web its angular look.
        for (int k = 1; k <= 3; ++k) {
            for (int i = 0; i < 4; ++i) {
                double a0 = i * kPi / 8, a1 = (i + 1) * kPi / 8, rr = k * 17;
                cairo_move_to(cr, cx + (s ? -1 : 1) * rr * std::cos(a0), cy + rr * std::sin(a0));
                cairo_line_to(cr, cx + (s ? -1 : 1) * rr * std::cos(a1), cy + rr * std::sin(a1));
            }
        }
        // The whole web is stroked at once. With alpha 0.16, separate strokes would show brighter
        // dots wherever threads and rings cross.
        cairo_stroke(cr);
    }
    if (e.has("title")) title(cr, e.get("title"), w / 2.0, 44, 34, pal::pumpkin, w - 40);
    if (e.has("text")) {
        TextStyle st = bodyStyle(20);
        // Without a texty parameter the block goes at 0.42 of the height. The title and the text
        // are independent, so an entry with neither yields a bare panel.
        textBlock(cr, e.get("text"), w / 2.0, e.num("texty", h * 0.42), w - 80, st);
    }
}

static void rLevelPopup(cairo_t* cr, const Entry& e, int w, int h) {
    panel(cr, 4, 4, w - 10, h - 12, 30, hex(0x2a1746), pal::gold);
    title(cr, "LEVEL UP!", w / 2.0, 40, 36, pal::gold, w - 40);
    double cx = w / 2.0, cy = h - 140;
    glow(cr, cx, cy, 80, pal::gold.alpha(0.45));
    // A twelve-pointed badge between radii 64 and 52, 140 above the image bottom. The gradient
    // below spans the outer radius, so its end colours fall exactly on the top and bottom points.
    // The middle is left empty.
    starPath(cr, cx, cy, 12, 64, 52);
    fillVertical(cr, cy - 64, cy + 64, hex(0x6b35a8), hex(0x2a1746), true);
    strokeCol(cr, pal::gold, 3);
    TextStyle st = bodyStyle(16, pal::ghost);
    // Every level-up pays gold bricks; new powers come only at a few levels.
    textCentred(cr, "You earned gold bricks", cx, h - 40, st);
}

// Insane overlays, 480x640 centred 40 points below the window centre: the
// board's cells span x 26..460 and, in this image, rows 110..606.
// style=frame: a ghost-green rim round the board; style=corners: purple
// flares at its corners and an "INSANE x2" ribbon under it.
static void rInsane(cairo_t* cr, const Entry& e, int w, int h) {
    // The cell area with the round background's six-pixel margin: x 26 to 460 becomes 20 to 466,
    // and rows 110 to 606 become 104 to 612. The 508 pixel height matches the well drawn by
    // board().
    const double x0 = 20, y0 = 104, x1 = 466, y1 = 612;
    if (e.get("style") == "frame") {
        for (int i = 0; i < 6; ++i) {
            // Each pass moves in by 2 and so loses 4 in width and height. Pass 0 is 6 outside the
            // well, pass 3 is exactly on its edge and pass 5 is 4 inside, while alpha falls from
            // 0.6 to 0.15. Strokes of 3 at steps of 2 overlap into a soft rim.
            roundRect(cr, x0 - 6 + i * 2, y0 - 6 + i * 2, x1 - x0 + 12 - i * 4, y1 - y0 + 12 - i * 4, 22);
            strokeCol(cr, pal::ghost.alpha(0.6 - i * 0.09), 3);
        }
        return;
    }
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (auto& c : corners) {
        glow(cr, c[0], c[1], 34, hex(0xc060ff, 0.8));
        // An inner radius of 4 against an outer one of 16 makes a thin four-pointed spark over the
        // flare.
        starPath(cr, c[0], c[1], 4, 16, 4);
        setCol(cr, hex(0xf0d8ff));
        cairo_fill(cr);
    }
    TextStyle st = titleStyle(20, hex(0xe0b0ff));
    // Centred 14 below the well with a vertical radius of 14, the glow just fills the strip
    // between row 612 and the image bottom at 640. There is no room to move it lower.
    glowEllipse(cr, w / 2.0, 626, 110, 14, hex(0xc060ff, 0.7));
    textCentred(cr, "INSANE  x2", w / 2.0, 626, st);
}

static void rFog(cairo_t* cr, const Entry& e, int w, int h) {
    // Seeding from the entry name lets several fog images differ without a seed parameter.
    // Renaming an entry therefore changes its picture.
    Rng rng(hashName(e.name));
    for (int i = 0; i < 22; ++i) {
        double x = rng.range(w * 0.12, w * 0.88), y = rng.range(h * 0.35, h * 0.65);
        double r = rng.range(h * 0.25, h * 0.45);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Moving before scaling keeps the puff's centre where it was drawn at random and stretches
        // just the puff, 2.2 times as wide as it is tall. The alpha of 0.09 is low because puffs
        // pile up: all 22 stacked would reach about 0.87.
        cairo_scale(cr, 2.2, 1.0);
        glow(cr, 0, 0, r, hex(0xd8d0f0, 0.09));
        cairo_restore(cr);
    }
}

// A hint card: params title, text, art
static void miniBoardChain(cairo_t* cr, double x, double y, double s, int colours[3][5], const int* path, int n) {
    // Lays out a 3 by 5 board with (x, y) as the centre of its top-left cell, then draws a chain
    // through the cells listed in path. Cells are 40 * s apart and 38 * s wide, which leaves a
    // thin gap. The path needs at least one entry, as its last one is read for the end marker.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            double cx = x + c * 40 * s, cy = y + r * 40 * s;
            roundRect(cr, cx - 19 * s, cy - 19 * s, 38 * s, 38 * s, 6 * s);
            setCol(cr, hex(0x1a0f31, 0.9));
            cairo_fill(cr);
            wispling(cr, colours[r][c], cx, cy, 0.6 * s, 0.1 * c);
        }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < n; ++i) {
        // Cells are numbered row by row, five to a row: 7 is row 1, column 2, and 2 is the cell
        // straight above it.
        int r = path[i] / 5, c = path[i] % 5;
        double px = x + c * 40 * s, py = y + r * 40 * s;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
    }
    // The line is drawn after all the creatures so that it runs over them, and the white dot then
    // marks the end where the finger would be.
    strokeCol(cr, pal::ghost.alpha(0.85), 6 * s);
    int last = path[n - 1];
    cairo_arc(cr, x + (last % 5) * 40 * s, y + (last / 5) * 40 * s, 7 * s, 0, 2 * kPi);
    setCol(cr, hex(0xffffff));
    cairo_fill(cr);
    // Puts the cap back to cairo's default, so later strokes on this context do not get rounded
    // ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

static void hintArt(cairo_t* cr, const std::string& art, double cx, double cy) {
    // Chooses the picture by name and draws it around (cx, cy). An unknown or empty name matches
    // no branch and leaves the space blank. The chain examples share one grid whose middle row
    // holds four creatures of colour 1 at cells 5 to 8.
    if (art == "chain" || art == "corner") {
        int cols[3][5] = {{2, 4, 1, 3, 2}, {1, 1, 1, 1, 4}, {3, 2, 4, 1, 3}};
        int straight[] = {5, 6, 7, 8};
        int bent[] = {5, 6, 7, 2};
        // The bent path leaves the middle row at cell 7 and ends at cell 2, so that cell must also
        // hold colour 1 or the hint would show a chain of mixed colours.
        if (art == "corner") cols[0][2] = 1;
        // At scale 0.9 the columns are 36 apart, so five of them span 144 between outer centres,
        // and starting 72 to the left centres the board.
        miniBoardChain(cr, cx - 72, cy - 28, 0.9, cols, art == "chain" ? straight : bent, 4);
    } else if (art == "super") {
        // Five creatures of colour 2 turn into the super tile of that same colour, so both numbers
        // must agree. The tile is 62 wide and drawn from its corner, hence the shift of 31 to line
        // it up with the row.
        for (int i = 0; i < 5; ++i) wispling(cr, 2, cx - 140 + i * 34, cy, 0.55, 0.2 * i);
        iconNamed(cr, "right", cx + 40, cy, 14);
        cairo_save(cr);
        cairo_translate(cr, cx + 70, cy - 31);
        drawSuperTile(cr, 2);
        cairo_restore(cr);
    } else if (art == "bomb") {
        cairo_save(cr);
        cairo_translate(cr, cx - 140, cy - 25);
        cairo_scale(cr, 0.8, 0.8);
        drawSuperTile(cr, 1);
        // This step happens inside the 0.8 scale, so 70 means 56 pixels. The tiles are 49.6 wide
        // at that scale, which leaves a gap of about 6.
        cairo_translate(cr, 70, 0);
        drawSuperTile(cr, 1);
        cairo_restore(cr);
        iconNamed(cr, "right", cx + 10, cy, 14);
        iconBomb(cr, cx + 80, cy + 4, 28);
    } else if (art == "lane") {
        for (int i = -3; i <= 3; ++i) {
            // The row and column squares meet at i 0. Because they are filled as one path, the
            // shared middle does not come out brighter than the arms.
            cairo_rectangle(cr, cx + i * 22 - 9, cy - 9, 18, 18);
            cairo_rectangle(cr, cx - 9, cy + i * 16 - 7, 18, 14);
        }
        setCol(cr, pal::ghost.alpha(0.3));
        cairo_fill(cr);
        iconCross4(cr, cx, cy, 28);
    } else if (art == "insane") {
        TextStyle st = titleStyle(54, hex(0xc48af5));
        textCentred(cr, "x2", cx, cy, st);
        for (int i = 0; i < 10; ++i) {
            double a = i * 2 * kPi / 10;
            // Ten dots at 36 degree steps on an ellipse of 80 by 38, wide enough to go round the
            // lettering.
            cairo_arc(cr, cx + 80 * std::cos(a), cy + 38 * std::sin(a), 5, 0, 2 * kPi);
            setCol(cr, pal::ghost);
            cairo_fill(cr);
        }
    } else if (art == "clock") {
        iconClock(cr, cx - 60, cy, 36, false);
        TextStyle st = titleStyle(30, pal::gold);
        textCentred(cr, "60s", cx - 60, cy + 52, st);
        iconClock(cr, cx + 60, cy, 30, true);
    } else if (art == "power") {
        iconClock(cr, cx - 105, cy, 24, true);
        iconStar8(cr, cx - 35, cy, 24);
        iconSplash(cr, cx + 35, cy, 24, wisplingLight(3), true);
        iconTarget(cr, cx + 105, cy, 24, 4);
    } else if (art == "lives") {
        for (int i = 0; i < 5; ++i) iconHeart(cr, cx - 100 + i * 50, cy, 18);
        TextStyle st = bodyStyle(18, pal::gold);
        textCentred(cr, "+1 every 3:00", cx, cy + 40, st);
    } else if (art == "stars") {
        for (int i = 0; i < 5; ++i) iconCoin(cr, cx - 100 + i * 50, cy - 8, 17);
        roundRect(cr, cx - 120, cy + 24, 240, 16, 8);
        setCol(cr, hex(0x120a20));
        cairo_fill(cr);
        // The progress bar is inset by 2 inside its track and is 150 of the 236 available, so it
        // reads as partly filled.
        roundRect(cr, cx - 118, cy + 26, 150, 12, 6);
        setCol(cr, pal::slime);
        cairo_fill(cr);
    }
}

static void rHint(cairo_t* cr, const Entry& e, int w, int h) {
    panel(cr, 4, 4, w - 10, h - 12, 26, hex(0x2a1746), pal::pumpkin);
    title(cr, e.get("title"), w / 2.0, 36, 28, pal::pumpkin, w - 30);
    // Art is centred on row 112, between the title at 36 and the text at 190. The tall lane
    // picture reaches 55 either way, rows 57 to 167, so larger art would run into the text.
    hintArt(cr, e.get("art"), w / 2.0, 112);
    TextStyle st = bodyStyle(17);
    textBlock(cr, e.get("text"), w / 2.0, 190, w - 50, st, 1.3);
}

// Instruction page: params title, text, art
static void rInstPage(cairo_t* cr, const Entry& e, int w, int h) {
    panel(cr, 4, 4, w - 10, h - 12, 24, hex(0x24143f), pal::ghost.darker(0.2));
    title(cr, e.get("title"), w / 2.0, 34, 26, pal::ghost, w - 30);
    std::string art = e.get("art");
    // This art name exists just for instruction pages and is handled here; other names go to
    // hintArt, where an unknown one draws nothing.
    if (art == "specials") {
        const char* labels[3] = {"5+ CHAIN", "2 SUPERS", "LONG CHAINS"};
        for (int i = 0; i < 3; ++i) {
            // Columns are fixed at x 70, 175 and 280 and do not follow the image width, so a page
            // of another width would show them off centre.
            double cx = 70 + i * 105, cy = 100;
            if (i == 0) {
                cairo_save(cr);
                cairo_translate(cr, cx - 31, cy - 31);
                        drawSuperTile(cr, 3);
                cairo_restore(cr);
            } else if (i == 1) {
                iconBomb(cr, cx, cy + 4, 26);
            } else {
                iconCross4(cr, cx, cy, 26);
            }
            TextStyle lb = bodyStyle(12, pal::gold);
            textCentred(cr, labels[i], cx, cy + 44, lb);
        }
    } else {
        hintArt(cr, art, w / 2.0, 100);
    }
    TextStyle st = bodyStyle(16);
    textBlock(cr, e.get("text"), w / 2.0, 186, w - 44, st, 1.3);
}

// Credit line: params role, name (or text for a single line), big=1 for the finale
static void rCredit(cairo_t* cr, const Entry& e, int w, int h) {
    // Picks one of three layouts. The finale flag is tested first and wins over the rest, then a
    // role gives the two-line form, and without a role the text parameter is used alone.
    if (e.num("big", 0) != 0) {
        glowEllipse(cr, w / 2.0, h / 2.0, w * 0.5, h * 0.5, pal::pumpkin.alpha(0.25));
        iconPumpkin(cr, w / 2.0, 48, 36);
        TextStyle st = titleStyle(30, hex(0xffa530));
        st.maxWidth = w - 20;
        textCentred(cr, e.get("role"), w / 2.0, 112, st);
        TextStyle sub = bodyStyle(18, pal::ghost);
        sub.maxWidth = w - 20;
        textCentred(cr, e.get("name"), w / 2.0, 150, sub);
        for (int c = 1; c <= 4; ++c) wispling(cr, c, w / 2.0 + (c - 2.5) * 60, 180, 0.5, 0.2 * c);
        return;
    }
    if (e.has("role")) {
        TextStyle r = bodyStyle(15, pal::pumpkin);
        r.maxWidth = w - 10;
        // Role and name sit at 0.3 and 0.7 of the height, so the pair spreads with the image,
        // whereas the finale uses fixed rows down to 180 and needs a tall enough image.
        textCentred(cr, e.get("role"), w / 2.0, h * 0.3, r);
        TextStyle n = bodyStyle(22, pal::bone);
        n.maxWidth = w - 10;
        n.shadow = true;
        textCentred(cr, e.get("name"), w / 2.0, h * 0.7, n);
    } else {
        TextStyle n = bodyStyle(18, pal::ghost);
        n.maxWidth = w - 10;
        textCentred(cr, e.get("text"), w / 2.0, h / 2.0, n);
    }
}

// Desktop icon: the pumpkin with a ghost peeking behind
static void rAppIcon(cairo_t* cr, const Entry& e, int w, int h) {
    // Everything is laid out on a 256 grid and scaled by the width, so one recipe serves all icon
    // sizes: a 64 pixel icon uses a factor of 0.25. Height is not consulted, so the output should
    // be square.
    double s = w / 256.0;
    roundRect(cr, 8 * s, 8 * s, 240 * s, 240 * s, 52 * s);
    fillVertical(cr, 8 * s, 248 * s, hex(0x3b1b5e), hex(0x0d0a26));
    cairo_arc(cr, 178 * s, 70 * s, 34 * s, 0, 2 * kPi);
    setCol(cr, pal::moon);
    cairo_fill(cr);
    iconGhost(cr, 84 * s, 92 * s, 48 * s, hex(0xe8f4ff, 0.95));
    iconPumpkin(cr, 136 * s, 160 * s, 78 * s);
}

// Registers the drawing functions under the names that asset entries refer to. A new scene needs a
// line here to be reachable, and a name used twice would keep just the later function.
void addSceneRecipes(RecipeMap& m) {
    m["bg_menu"] = rBgMenu;
    m["menu_overlay"] = rMenuOverlay;
    m["bg_round"] = rBgRound;
    m["bg_pause"] = rBgPause;
    m["bg_settings"] = rBgSettings;
    m["bg_results"] = rBgResults;
    m["bg_inventory"] = rBgInventory;
    m["bg_instructions"] = rBgInstructions;
    m["bg_credits"] = rBgCredits;
    m["splash"] = rSplash;
    m["dim"] = rDim;
    m["bg_howto"] = rBgHowto;
    m["panel"] = rPanel;
    m["level_popup"] = rLevelPopup;
    m["insane"] = rInsane;
    m["fog"] = rFog;
    m["hint"] = rHint;
    m["inst_page"] = rInstPage;
    m["credit"] = rCredit;
    m["app_icon"] = rAppIcon;
}

}  // namespace assetgen
