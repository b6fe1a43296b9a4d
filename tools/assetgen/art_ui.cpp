// Buttons, plates, badges and other interface pieces.
#include <cmath>
#include "tools/assetgen/recipes.h"

namespace assetgen {

// Button: params text, colour, icon, pressed=1, shape=pill|round|rect, size (text px)
// The pressed look is darker, sunk by two pixels and rimmed with ghost light.
static void rButton(cairo_t* cr, const Entry& e, int w, int h) {
    bool pressed = e.num("pressed", 0) != 0;
    Col base = parseCol(e.get("colour"), pal::pumpkin);
    std::string shape = e.get("shape", "pill");
    std::string text = e.get("text"), icon = e.get("icon");
    double pad = 3, sink = pressed ? 2 : 0;
    // The extra 2 points off the height are where the body goes when it sinks. For a 200 by 64
    // button the body is 194 by 56 starting at y 3: unpressed it ends at 59 with its shadow at 62,
    // pressed it ends at 61, so both stay inside the image.
    double bx = pad, by = pad, bw = w - 2 * pad, bh = h - 2 * pad - 2;
    double r = shape == "round" ? std::min(bw, bh) / 2 : shape == "rect" ? 8 : bh / 2;
    // Darkened before anything is drawn, so the body, its outline and the text outline below all
    // take the pressed colour.
    if (pressed) base = base.darker(0.22);
    if (pressed) {
        roundRect(cr, bx - 1, by + sink - 1, bw + 2, bh + 2, r + 1);
        setCol(cr, pal::ghost.alpha(0.85));
        cairo_fill(cr);
    } else {
        roundRect(cr, bx, by + 3, bw, bh, r);
        setCol(cr, {0, 0, 0, 0.45});
        cairo_fill(cr);
    }
    roundRect(cr, bx, by + sink, bw, bh, r);
    fillVertical(cr, by + sink, by + sink + bh, base.lighter(pressed ? 0.05 : 0.3), base.darker(0.35), true);
    strokeCol(cr, base.darker(0.65), 2);
    // Highlight
    if (!pressed) {
        roundRect(cr, bx + 4, by + 3, bw - 8, bh * 0.42, std::max(1.0, r - 3));
        fillVertical(cr, by + 3, by + 3 + bh * 0.42, {1, 1, 1, 0.42}, {1, 1, 1, 0.05});
    } else {
        roundRect(cr, bx + 2, by + sink + 1, bw - 4, bh * 0.3, std::max(1.0, r - 2));
        fillVertical(cr, by + sink, by + sink + bh * 0.3, {0, 0, 0, 0.3}, {0, 0, 0, 0});
    }
    double cy = by + sink + bh / 2;
    double iconR = std::min(bh * 0.34, 16.0);
    double tx = w / 2.0;
    if (!icon.empty() && !text.empty()) {
        double tw = textWidth(cr, text, e.num("size", bh * 0.42), true);
        double total = iconR * 2 + 6 + tw;
        // Too wide a group is cut to the body less 8 points a side, and the cut falls on the text
        // alone, through st.maxWidth; the icon keeps its size.
        if (total > bw - 16) total = bw - 16;
        double ix = w / 2.0 - total / 2 + iconR;
        iconNamed(cr, icon, ix, cy, iconR);
        // Middle of the room left for the text. With w = 200, iconR = 16 and tw = 80 the total is
        // 118, the icon sits at 57 and the text at 57 + 16 + 6 + 40 = 119, so the group runs from
        // 41 to 159.
        tx = ix + iconR + 6 + (total - iconR * 2 - 6) / 2;
        TextStyle st;
        st.size = e.num("size", bh * 0.42);
        st.fill = hex(0xfffaf0);
        st.outline = base.darker(0.7);
        st.outlineWidth = 1.6;
        st.maxWidth = total - iconR * 2 - 6;
        st.shadow = true;
        textCentred(cr, text, tx, cy, st);
    } else if (!icon.empty()) {
        iconNamed(cr, icon, w / 2.0, cy, std::min(bw, bh) * 0.32);
    } else if (!text.empty()) {
        TextStyle st;
        st.size = e.num("size", bh * 0.46);
        st.fill = hex(0xfffaf0);
        st.outline = base.darker(0.7);
        st.outlineWidth = 1.8;
        // Keeps the text off the rounded ends: a pill with r = 28 gives up 25.2 points, a rect
        // with r = 8 would give up 7.2 and gets the minimum of 12.
        st.maxWidth = bw - std::max(12.0, r * 0.9);
        st.shadow = true;
        textCentred(cr, text, tx, cy, st);
    }
}

// Top-bar plate: an icon on the left, room for a count, a "+" bubble on the right.
static void rPlate(cairo_t* cr, const Entry& e, int w, int h) {
    double r = h / 2.0 - 1;
    roundRect(cr, 1, 2, w - 2, h - 4, r);
    fillVertical(cr, 2, h - 2, hex(0x2a1746, 0.92), hex(0x120a24, 0.92), true);
    strokeCol(cr, hex(0xb58ae0), 1.6);
    iconNamed(cr, e.get("icon", "coin"), h / 2.0, h / 2.0, h * 0.36);
    // The counts are centred a little right of the plate's middle: a small
    // bubble pushed to the end keeps four digits (or "x 10") clear of it.
    double px = w - h * 0.38, pr = h * 0.29;
    // Centre and radius follow the height, so the bubble's right edge stays 0.09 h from the end
    // whatever the width. On a 160 by 40 plate the icon's radius ends at 34.4 and the bubble
    // starts at 133.2, which puts the middle of the free room at 83.8.
    cairo_arc(cr, px, h / 2.0, pr, 0, 2 * kPi);
    fillVertical(cr, h / 2.0 - pr, h / 2.0 + pr, hex(0x9af5b8), hex(0x2a9a52), true);
    strokeCol(cr, hex(0x0d3a1e), 1.2);
    cairo_save(cr);
    cairo_translate(cr, px, h / 2.0);
    // Both bars go into one path and one fill. They run the same way round, so cairo's default
    // winding rule keeps the square where they cross filled; an even-odd rule would leave a hole
    // there.
    cairo_rectangle(cr, -pr * 0.58, -h * 0.045, pr * 1.16, h * 0.09);
    cairo_rectangle(cr, -h * 0.045, -pr * 0.58, h * 0.09, pr * 1.16);
    setCol(cr, hex(0xffffff));
    cairo_fill(cr);
    cairo_restore(cr);
}

// A pair of glowing eyes in the dark: params colour, lids (0..1 closed)
static void rEyes(cairo_t* cr, const Entry& e, int w, int h) {
    Col c = parseCol(e.get("colour"), hex(0xffe14a));
    double r = std::min(w / 6.0, h / 2.4);
    for (int s = -1; s <= 1; s += 2) {
        double cx = w / 2.0 + s * w * 0.25, cy = h / 2.0;
        // The glow is capped at a quarter of the width and half the height, so the two at most
        // meet in the middle and stay inside the image. For 60 by 24, r is 10, the eyes sit at 15
        // and 45 and the glow radii are 15 and 12.
        glowEllipse(cr, cx, cy, std::min(r * 2.2, w * 0.25), std::min(r * 2.2, h / 2.0), c.alpha(0.5));
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, s * 0.18);
        cairo_scale(cr, 1.0, 0.62);
        cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
        // The path survives cairo_restore with its tilt and squash already applied. Restoring
        // before the fill puts the gradient back in plain image coordinates, cy - r to cy + r.
        cairo_restore(cr);
        fillVertical(cr, cy - r, cy + r, c.lighter(0.55), c.darker(0.1));
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.28, 0.58);
        cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
        cairo_restore(cr);
        setCol(cr, hex(0x1a0a10));
        cairo_fill(cr);
    }
}

static void rIcon(cairo_t* cr, const Entry& e, int w, int h) {
    double r = std::min(w, h) / 2.0 * e.num("fill", 0.86);
    // Drawn first so it lies behind the icon. It reaches the image's edge whatever fill is, so a
    // smaller fill shows more of it.
    if (e.has("glow")) glow(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0, parseCol(e.get("glow")).alpha(0.55));
    iconNamed(cr, e.get("icon", "coin"), w / 2.0, h / 2.0, r);
}

// Store tab: params text, icon, active=1
static void rTab(cairo_t* cr, const Entry& e, int w, int h) {
    bool active = e.num("active", 0) != 0;
    Col base = active ? pal::violet : hex(0x2c1c48);
    cairo_move_to(cr, 2, h - 1);
    cairo_line_to(cr, 2, 14);
    // cairo_arc joins itself to the current point with a straight line, so the top edge between
    // the two corners needs no call of its own.
    cairo_arc(cr, 16, 14, 14, kPi, 1.5 * kPi);
    cairo_arc(cr, w - 16, 14, 14, 1.5 * kPi, 2 * kPi);
    cairo_line_to(cr, w - 2, h - 1);
    cairo_close_path(cr);
    fillVertical(cr, 0, h, base.lighter(active ? 0.25 : 0.05), base.darker(0.2), true);
    strokeCol(cr, active ? pal::gold : hex(0x6a5a8a), 2);
    double cy = h / 2.0 + 1;
    iconNamed(cr, e.get("icon", "brick"), 26, cy, h * 0.28);
    TextStyle st;
    st.size = h * 0.4;
    st.fill = active ? hex(0xfff4c0) : hex(0x9a8ab8);
    st.outline = hex(0x1a0a30);
    st.outlineWidth = active ? 1.5 : 0;
    st.maxWidth = w - 58;
    textCentred(cr, e.get("text"), (w + 44) / 2.0, cy, st);
}

// Text badge: params text, colour
static void rBadge(cairo_t* cr, const Entry& e, int w, int h) {
    Col c = parseCol(e.get("colour"), pal::violet);
    roundRect(cr, 1.5, 1.5, w - 3, h - 3, h / 2.0 - 1);
    fillVertical(cr, 0, h, c.lighter(0.2), c.darker(0.3), true);
    strokeCol(cr, pal::gold, 1.6);
    TextStyle st;
    st.size = h * 0.5;
    st.fill = hex(0xfff4c0);
    st.outline = c.darker(0.7);
    st.outlineWidth = 1.2;
    st.maxWidth = w - h * 0.6;
    textCentred(cr, e.get("text"), w / 2.0, h / 2.0, st);
}

// Glowing caption on a transparent ground: params text, colour, size, align=left|centre
static void rCaption(cairo_t* cr, const Entry& e, int w, int h) {
    Col c = parseCol(e.get("colour"), pal::gold);
    TextStyle st;
    st.size = e.num("size", h * 0.62);
    st.fill = c;
    st.outline = hex(0x1a0a26);
    st.outlineWidth = std::max(1.5, st.size * 0.09);
    st.maxWidth = w - 8;
    st.shadow = true;
    std::string text = e.get("text");
    double cx = w / 2.0;
    if (e.get("align") == "left") {
        // textCentred takes a middle, so left alignment means finding the middle that puts the
        // text's left edge at 4. The width is capped like st.maxWidth: 60 points on a 200 wide
        // image give 34, and text that is too long gives 100, the same as centred.
        double tw = std::min(textWidth(cr, text, st.size, true), w - 8.0);
        cx = 4 + tw / 2;
    }
    textCentred(cr, text, cx, h / 2.0, st);
}

// Big round caption (ready, go, time's up): params text, colour
static void rBigCaption(cairo_t* cr, const Entry& e, int w, int h) {
    Col c = parseCol(e.get("colour"), pal::pumpkin);
    glowEllipse(cr, w / 2.0, h / 2.0, w * 0.5, h * 0.5, c.alpha(0.35));
    TextStyle st;
    st.size = h * 0.58;
    st.fill = c.lighter(0.35);
    st.outline = hex(0x1a0a26);
    st.outlineWidth = st.size * 0.08;
    st.maxWidth = w - 16;
    st.shadow = true;
    textCentred(cr, e.get("text"), w / 2.0, h / 2.0, st);
    // Two bats flanking the word
    st.size = 0;
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        // Moved before scaling, so the 16 point inset from either side is in image points and is
        // not shrunk by 0.42.
        cairo_translate(cr, w / 2.0 + s * (w / 2.0 - 16), h * 0.22);
        cairo_scale(cr, 0.42, 0.42);
        wispling(cr, 4, 0, 0, 1.0, s > 0 ? 0.25 : 0.75);
        cairo_restore(cr);
    }
}

// Round stamp: params text
static void rStamp(cairo_t* cr, const Entry& e, int w, int h) {
    cairo_save(cr);
    // With the origin at the middle the stamp tilts about its own centre, about 7 degrees
    // anticlockwise, and the text at 0, 0 tilts with it.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, -0.12);
    roundRect(cr, -w / 2.0 + 6, -h / 2.0 + 6, w - 12, h - 12, 8);
    setCol(cr, hex(0x1a6a3a, 0.85));
    // A plain cairo_fill would drop the path and leave strokeCol no outline to draw.
    cairo_fill_preserve(cr);
    strokeCol(cr, pal::ghost, 3);
    TextStyle st;
    st.size = h * 0.42;
    st.fill = pal::ghost.lighter(0.5);
    st.maxWidth = w - 26;
    textCentred(cr, e.get("text", "IN USE"), 0, 0, st);
    cairo_restore(cr);
}

// Life meter: the ground of the next-life countdown, or the full mark: params full=1,
// left=N (transparent points on the left: the countdown's digits sit right
// of the image's centre)
static void rMeter(cairo_t* cr, const Entry& e, int w, int h) {
    bool full = e.num("full", 0) != 0;
    double left = e.num("left", 0);
    // left moves the left edge and takes the same amount off the width, so the right edge stays at
    // w - 1: w = 100 and left = 20 give 21 to 99.
    roundRect(cr, 1 + left, 1, w - 2 - left, h - 2, h / 2.0 - 1);
    if (full) {
        fillVertical(cr, 0, h, hex(0xff8aa8), hex(0xc0203e), true);
        strokeCol(cr, hex(0x5a0010), 1.6);
        TextStyle st;
        st.size = h * 0.55;
        st.fill = hex(0xffffff);
        st.outline = hex(0x5a0010);
        st.outlineWidth = 1.2;
        st.maxWidth = w - 12;
        textCentred(cr, "FULL", w / 2.0, h / 2.0, st);
    } else {
        fillVertical(cr, 0, h, hex(0xfff6e0), hex(0xd8c8a8), true);
        strokeCol(cr, hex(0x8a5a2a), 1.6);
    }
}

// A life offer for the store: params count (number or "inf")
static void rLifePack(cairo_t* cr, const Entry& e, int w, int h) {
    panel(cr, 2, 2, w - 6, h - 8, 16, hex(0x3a1f5e), pal::gold);
    // Compared as text. Another value is printed as it stands, and it gets the price of 5 gold
    // bricks, whatever the number.
    bool inf = e.get("count", "10") == "inf";
    double cy = h / 2.0 - 3;
    iconHeart(cr, 36, cy + 4, 15);
    iconHeart(cr, 62, cy + 4, 15);
    iconHeart(cr, 49, cy - 8, 17);
    if (inf) {
        TextStyle st;
        st.size = 20;
        st.fill = hex(0xffffff);
        st.outline = hex(0x5a0010);
        st.outlineWidth = 2;
        textCentred(cr, "\u221e", 49, cy - 6, st);
    }
    double tx = 100 + (w - 110) / 2.0;
    TextStyle st;
    st.size = h * 0.3;
    st.fill = pal::gold;
    st.outline = hex(0x1a0a26);
    st.outlineWidth = 2;
    st.maxWidth = w - 120;
    textCentred(cr, inf ? "ENDLESS LIVES" : e.get("count", "10") + " LIVES", tx, h * 0.33, st);
    TextStyle sub;
    sub.size = h * 0.19;
    sub.fill = pal::bone;
    std::string price = inf ? "100 gold bricks" : "5 gold bricks";
    double pw = textWidth(cr, price, sub.size, true);
    // The brick hangs off the measured left end of the price, and the price moves 10 right to make
    // room. With tx = 195 and pw = 90 the brick is at 146 and the text starts at 160.
    iconBrick(cr, tx - pw / 2 - 4, h * 0.64, 9);
    textCentred(cr, price, tx + 10, h * 0.64, sub);
}

// Power-up row plate of the popup: params icon
static void rPopupRow(cairo_t* cr, const Entry& e, int w, int h) {
    panel(cr, 2, 2, w - 6, h - 8, 18, hex(0x2e1850), hex(0xb58ae0));
    // The panel runs from 2 to h - 6, so its middle is h / 2 - 2, not the image's.
    double cx = 46, cy = h / 2.0 - 2;
    cairo_arc(cr, cx, cy, 36, 0, 2 * kPi);
    fillVertical(cr, cy - 36, cy + 36, hex(0x4a2a7a), hex(0x1a0e30), true);
    strokeCol(cr, pal::gold, 2);
    std::string icon = e.get("icon", "timer");
    if (icon == "splash") iconSplash(cr, cx, cy, 28, wisplingLight(1), true);
    else if (icon == "target") iconTarget(cr, cx, cy, 28, 2);
    else iconNamed(cr, icon, cx, cy, 27);
}

// Large power-up picture for the inventory: params icon
static void rPowerIcon(cairo_t* cr, const Entry& e, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 3;
    glow(cr, cx, cy, r + 3, pal::ghost.alpha(0.35));
    cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * kPi);
    fillVertical(cr, cy - r, cy + r, hex(0x4a2a7a), hex(0x160c2a), true);
    strokeCol(cr, pal::gold, r * 0.06);
    std::string icon = e.get("icon", "timer");
    double ir = r * 0.66;
    if (icon == "splash") iconSplash(cr, cx, cy, ir, wisplingLight(3), true);
    else if (icon == "target") iconTarget(cr, cx, cy, ir, 1);
    else iconNamed(cr, icon, cx, cy, ir);
}

// Inventory row panel: params unlocked=1
static void rInvPanel(cairo_t* cr, const Entry& e, int w, int h) {
    bool open = e.num("unlocked", 0) != 0;
    panel(cr, 2, 2, w - 6, h - 8, 20, open ? hex(0x1f3a4a) : hex(0x2a1740), open ? pal::ghost : hex(0x9a7bd6));
    // Row of the counters
    roundRect(cr, 16, h * 0.62, w - 36, h * 0.2, 10);
    setCol(cr, {0, 0, 0, 0.3});
    cairo_fill(cr);
}

// Colour changes from top to bottom alone, with no rounding or outline, so copies set side by
// side, or one stretched sideways, show no seam.
static void rBarSegment(cairo_t* cr, const Entry& e, int w, int h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, h, hex(0xb6ffcc), hex(0x1f9a48));
}

static void rBarTrack(cairo_t* cr, const Entry& e, int w, int h) {
    roundRect(cr, 1, 1, w - 2, h - 2, h / 2.0 - 1);
    fillVertical(cr, 0, h, hex(0x120a20), hex(0x2a1a40), true);
    strokeCol(cr, pal::gold, 1.6);
}

// Level badge by the progress bar (the number is a label on top)
static void rLevelBadge(cairo_t* cr, const Entry& e, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1;
    starPath(cr, cx, cy, 10, r, r * 0.84);
    fillVertical(cr, cy - r, cy + r, hex(0xfff2a0), hex(0xe09a20), true);
    strokeCol(cr, hex(0x6b4200), 1.5);
    cairo_arc(cr, cx, cy, r * 0.66, 0, 2 * kPi);
    fillVertical(cr, cy - r, cy + r, hex(0xfffbe8), hex(0xf0dca0));
}

static void rScorePlate(cairo_t* cr, const Entry& e, int w, int h) {
    roundRect(cr, 2, 2, w - 4, h - 4, h / 2.0 - 2);
    fillVertical(cr, 0, h, hex(0x3b1b5e, 0.95), hex(0x140b2b, 0.95), true);
    strokeCol(cr, pal::pumpkin, 2);
    roundRect(cr, 6, 5, w - 12, h * 0.35, h / 2.0 - 6);
    fillVertical(cr, 5, 5 + h * 0.35, {1, 1, 1, 0.12}, {1, 1, 1, 0});
}

// Slider knob: params lit=1
static void rKnob(cairo_t* cr, const Entry& e, int w, int h) {
    bool lit = e.num("lit", 0) != 0;
    // The size does not depend on lit, so swapping the two pictures does not make the knob jump.
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 3;
    if (lit) glow(cr, cx, cy, r + 3, pal::ghost.alpha(0.8));
    cairo_save(cr);
    cairo_translate(cr, 0, 0);
    iconPumpkin(cr, cx, cy + 2, r * 0.95, lit ? 1.0 : 0.55);
    cairo_restore(cr);
}

// The strings are the recipe names a manifest entry gives: draw looks them up in this map, and
// validate turns down a picture whose recipe is not there. A repeated name silently replaces the
// earlier function, also one from another add function run on the same map.
void addUiRecipes(RecipeMap& m) {
    m["button"] = rButton;
    m["plate"] = rPlate;
    m["eyes"] = rEyes;
    m["icon"] = rIcon;
    m["tab"] = rTab;
    m["badge"] = rBadge;
    m["caption"] = rCaption;
    m["big_caption"] = rBigCaption;
    m["stamp"] = rStamp;
    m["meter"] = rMeter;
    m["life_pack"] = rLifePack;
    m["popup_row"] = rPopupRow;
    m["power_icon"] = rPowerIcon;
    m["inv_panel"] = rInvPanel;
    m["bar_segment"] = rBarSegment;
    m["bar_track"] = rBarTrack;
    m["level_badge"] = rLevelBadge;
    m["score_plate"] = rScorePlate;
    m["knob"] = rKnob;
}

}  // namespace assetgen
