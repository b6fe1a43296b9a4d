// Frame animations: tile bursts, power-up star bursts, result sparkles, pixie dust.
// Every recipe takes frame=i of=n (1-based) and draws that moment of the effect.
#include <cmath>
#include "tools/assetgen/recipes.h"

namespace assetgen {

// Draws one frame of an effect animation per call. Each recipe turns the entry's frame and of into
// a time t, then works out radii, positions and fading from t alone, keeping nothing between
// calls. Frame 3 of 5 gives (3 - 1) / (5 - 1) = 0.5; with of at 1 or less t is 1, the end of the
// effect, which also avoids dividing by zero. The bursts and the dust reseed their random
// generator on each call, so the scatter repeats and only t moves it. addEffectRecipes publishes
// the static recipes by name.
static double progress(const Entry& e) {
    double n = e.num("of", 1);
    return n <= 1 ? 1.0 : (e.num("frame", 1) - 1) / (n - 1);
}

// Fast first, slow at the end: 0.5 gives 0.75. It does not clamp, and past 1 the curve turns back
// down, so callers keep t within 0 to 1.
static double easeOut(double t) { return 1 - (1 - t) * (1 - t); }

// Tile burst: a ring of light and flying sparks, fading out.
static void rTileBurst(cairo_t* cr, const Entry& e, int w, int h) {
    double t = progress(e), cx = w / 2.0, cy = h / 2.0, R = w / 2.0 - 2;
    double fade = 1 - t;
    glow(cr, cx, cy, R * (0.4 + 0.6 * easeOut(t)), pal::ghost.alpha(0.7 * fade));
    cairo_arc(cr, cx, cy, R * (0.25 + 0.7 * easeOut(t)), 0, 2 * kPi);
    strokeCol(cr, hex(0xeaffee, fade), 2 + 4 * fade);
    // A fixed seed and two draws per spark, whatever t is, give each spark the same angle and
    // reach in all frames.
    Rng rng(7);
    for (int i = 0; i < 12; ++i) {
        // Sparks sit 30 degrees apart and stray by 0.2 radians, about 11 degrees, so neighbours
        // cannot change places.
        double a = i * 2 * kPi / 12 + rng.range(-0.2, 0.2);
        double d = R * (0.2 + 0.75 * easeOut(t)) * rng.range(0.8, 1.0);
        double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
        Col c = (i % 3 == 0) ? pal::pumpkin : (i % 3 == 1) ? pal::gold : pal::ghost;
        starPath(cr, x, y, 4, 5 * fade + 1, 2 * fade + 0.5, a);
        setCol(cr, c.alpha(fade));
        cairo_fill(cr);
    }
}

// Power-up star bursts: params style=timer|star|splash|same
static void rStarBurst(cairo_t* cr, const Entry& e, int w, int h) {
    double t = progress(e), cx = w / 2.0, cy = h / 2.0, R = w / 2.0 - 2;
    std::string style = e.get("style", "star");
    Col c = style == "timer" ? pal::pumpkin : style == "splash" ? pal::slime : style == "same" ? hex(0xc48af5) : pal::gold;
    // Growth is complete at t = 0.625 and fading starts at 0.6, so t = 0.8 is full size at half
    // strength. The min keeps easeOut from shrinking the burst again.
    double grow = easeOut(std::min(1.0, t * 1.6)), fade = t < 0.6 ? 1.0 : 1 - (t - 0.6) / 0.4;
    glow(cr, cx, cy, R * (0.3 + 0.7 * grow), c.alpha(0.6 * fade));
    int rays = style == "star" ? 8 : 12;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, t * kPi * 0.6);
    for (int i = 0; i < rays; ++i) {
        double a = i * 2 * kPi / rays;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, R * grow * std::cos(a - 0.08), R * grow * std::sin(a - 0.08));
        cairo_line_to(cr, R * grow * std::cos(a + 0.08), R * grow * std::sin(a + 0.08));
        cairo_close_path(cr);
    }
    setCol(cr, c.lighter(0.5).alpha(0.45 * fade));
    cairo_fill(cr);
    cairo_restore(cr);
    // Seeded by style: the styles scatter differently, the frames of one style alike.
    Rng rng(hashName(style));
    int sparks = 10;
    for (int i = 0; i < sparks; ++i) {
        double a = i * 2 * kPi / sparks + rng.range(-0.3, 0.3);
        double d = R * 0.85 * grow * rng.range(0.6, 1.0);
        double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
        // Drawn before the style branch, so both shapes use up the same random numbers.
        double s = (3 + 6 * rng.next()) * (0.4 + 0.6 * fade);
        if (style == "splash") {
            cairo_arc(cr, x, y, s * 0.7, 0, 2 * kPi);
        } else {
            starPath(cr, x, y, 5, s, s * 0.45, t * 3 + i);
        }
        setCol(cr, (i % 2 ? c : hex(0xffffff)).alpha(fade));
        cairo_fill(cr);
    }
    starPath(cr, cx, cy, style == "star" ? 8 : 5, R * 0.32 * (1 - 0.5 * t), R * 0.13, t * 2);
    setCol(cr, hex(0xfff8d0, fade));
    cairo_fill(cr);
}

// Stars gathering into the level bar (results screen)
static void rStarRise(cairo_t* cr, const Entry& e, int w, int h) {
    double t = progress(e);
    Rng rng(3);
    for (int i = 0; i < 9; ++i) {
        double start = rng.range(0, 0.5), life = 0.5;
        double k = (t - start) / life;
        if (k < 0 || k > 1) { rng.next(); rng.next(); continue; }
        double x0 = rng.range(10, w - 10), y0 = h - 8;
        // Ends at x = 0.2w and y = 16, since (h - 8) - (h - 24) is 16.
        double x = x0 + (w * 0.2 - x0) * easeOut(k), y = y0 - (h - 24) * easeOut(k);
        double s = 4 + 5 * std::sin(k * kPi);
        glow(cr, x, y, s * 2.5, pal::gold.alpha(0.5 * (1 - k)));
        starPath(cr, x, y, 5, s, s * 0.45, k * 4);
        setCol(cr, hex(0xfff2a0, 1 - 0.6 * k));
        cairo_fill(cr);
    }
}

// Level-up reward: a gold brick popping out of a ring of light
static void rLevelUpFx(cairo_t* cr, const Entry& e, int w, int h) {
    double t = progress(e), cx = w / 2.0, cy = h / 2.0, R = w / 2.0 - 2;
    double fade = t < 0.7 ? 1 : 1 - (t - 0.7) / 0.3;
    for (int k = 0; k < 3; ++k) {
        // The rings run a third of a cycle apart and wrap to the centre. Their alpha reaches 0 at
        // the rim, which hides the jump.
        double rr = R * std::fmod(t + k / 3.0, 1.0);
        cairo_arc(cr, cx, cy, rr, 0, 2 * kPi);
        strokeCol(cr, pal::gold.alpha(fade * (1 - rr / R)), 3);
    }
    double pop = std::sin(std::min(1.0, t * 1.4) * kPi * 0.5);
    glow(cr, cx, cy, R * 0.7, pal::gold.alpha(0.6 * fade));
    // iconBrick takes no alpha, so it is drawn into a group that fades as one picture.
    cairo_push_group(cr);
    iconBrick(cr, cx, cy - 6 * pop, 10 + 18 * pop);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, fade);
    TextStyle st;
    st.size = 18;
    st.fill = hex(0xfff4c0, fade);
    st.outline = hex(0x3a2000, fade);
    st.outlineWidth = 1.5;
    textCentred(cr, "+", cx + 30 * pop, cy - 26 * pop, st);
}

// Pixie dust: a sparkling comet sweeping from the top right down towards the
// bottom left (where the Play button sits), leaving glitter that falls and fades.
static void rDust(cairo_t* cr, const Entry& e, int w, int h) {
    double t = progress(e);
    auto path = [&](double k, double& x, double& y) {
        // Runs from (0.9w, 0.1h) to (0.1w, 0.9h), bowed up and right by the sine: k = 0.5 gives
        // (0.62w, 0.32h).
        x = w * (0.9 - 0.8 * k) + std::sin(k * kPi) * w * 0.12;
        y = h * (0.1 + 0.8 * k) - std::sin(k * kPi) * h * 0.18;
    };
    double head = std::min(1.0, t / 0.75);
    Rng rng(5);
    for (int i = 0; i < 70; ++i) {
        // All four values are drawn before either continue; skipping some would shift the glitter
        // that follows from frame to frame.
        double born = rng.next(), jx = rng.range(-10, 10), jy = rng.range(-10, 10), size = rng.range(1.5, 4.5);
        Col c = i % 3 == 0 ? pal::ghost : i % 3 == 1 ? hex(0xffe9a0) : hex(0xd8b0ff);
        if (born > head) continue;
        // The head passes born at t = born * 0.75, and the glitter lasts 0.45 from there: born 0.4
        // lives from 0.3 to 0.75. Glitter born near 1 is still partly visible in the last frame.
        double age = (t - born * 0.75) / 0.45;
        if (age > 1) continue;
        double x, y;
        path(born, x, y);
        x += jx;
        y += jy + age * 22;
        double alpha = 1 - age;
        glow(cr, x, y, size * 3, c.alpha(alpha * 0.6));
        starPath(cr, x, y, 4, size, size * 0.35, born * 9);
        setCol(cr, c.lighter(0.6).alpha(alpha));
        cairo_fill(cr);
    }
    if (t <= 0.85) {
        // Once arrived at t = 0.75 the head shrinks to nothing by 0.85; the test above keeps k
        // from going negative.
        double x, y, k = t < 0.75 ? 1.0 : 1 - (t - 0.75) / 0.1;
        path(head, x, y);
        glow(cr, x, y, 26, hex(0xfff4c0, 0.8 * k));
        starPath(cr, x, y, 4, 13 * k, 3 * k, t * 6);
        setCol(cr, hex(0xffffff, k));
        cairo_fill(cr);
    }
}

void addEffectRecipes(RecipeMap& m) {
    m["tile_burst"] = rTileBurst;
    m["star_burst"] = rStarBurst;
    m["star_rise"] = rStarRise;
    m["levelup_fx"] = rLevelUpFx;
    m["dust"] = rDust;
}

}  // namespace assetgen
