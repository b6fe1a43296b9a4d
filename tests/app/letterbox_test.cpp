// View-to-design conversion through the letterbox, and real time to fixed
// steps.
#include <gtest/gtest.h>
#include "app/window.h"
#include "engine/render/render.h"

using engine::Size;
using engine::Vec2;

namespace {

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}

}  // namespace

TEST(Letterbox, FitsAndConvertsAtSeveralWindowSizes) {
    struct Case {
        Size design, view;
        float scale, x, y;          // the expected box
        Vec2 viewPoint, design_;    // a point through it
    };
    const Case cases[] = {
        // Same size: no bars, y flipped.
        {{480, 800}, {480, 800}, 1, 0, 0, {0, 0}, {0, 800}},
        {{480, 800}, {480, 800}, 1, 0, 0, {240, 400}, {240, 400}},
        // Twice as large (HiDPI-like).
        {{480, 800}, {960, 1600}, 2, 0, 0, {100, 1500}, {50, 50}},
        // Wide window: bars left and right.
        {{480, 800}, {1280, 800}, 1, 400, 0, {400, 800}, {0, 0}},
        {{480, 800}, {1280, 800}, 1, 400, 0, {880, 0}, {480, 800}},
        // Tall window: bars top and bottom.
        {{480, 800}, {480, 1000}, 1, 0, 100, {240, 500}, {240, 400}},
        // Smaller window, both scaled and barred.
        {{480, 854}, {400, 400}, 400.0f / 854, (400 - 480 * 400.0f / 854) / 2, 0,
         {200, 200}, {240, 427}},
    };
    for (const Case& c : cases) {
        engine::Letterbox box = engine::fitLetterbox(c.design, c.view);
        EXPECT_NEAR(box.scale, c.scale, 1e-5);
        EXPECT_NEAR(box.x, c.x, 1e-3);
        EXPECT_NEAR(box.y, c.y, 1e-3);
        expectNear(box.viewToDesign(c.viewPoint), c.design_);
        expectNear(box.designToView(c.design_), c.viewPoint);
    }
}

TEST(Letterbox, PointsOnTheBarsClampToTheEdge) {
    engine::Letterbox box = engine::fitLetterbox({480, 800}, {1280, 800});
    expectNear(box.viewToDesign({10, 400}), {0, 400});       // left bar
    expectNear(box.viewToDesign({1270, 100}), {480, 700});   // right bar
    engine::Letterbox tall = engine::fitLetterbox({480, 800}, {480, 1000});
    expectNear(tall.viewToDesign({240, 20}), {240, 800});    // top bar
    expectNear(tall.viewToDesign({240, 990}), {240, 0});     // bottom bar
}

TEST(Letterbox, DegenerateViewGivesTheOrigin) {
    engine::Letterbox box = engine::fitLetterbox({480, 800}, {0, 0});
    expectNear(box.viewToDesign({10, 10}), {0, 0});
}

TEST(StepClock, RunsWholeStepsAndCarriesTheRest) {
    app::StepClock clock;
    const double step = app::StepClock::kStep;
    EXPECT_EQ(clock.advance(step * 0.5), 0);
    EXPECT_EQ(clock.advance(step * 0.6), 1);
    EXPECT_NEAR(clock.carry(), step * 0.1, 1e-9);
    EXPECT_EQ(clock.advance(step * 3), 3);
    // Sixty frames of exactly one step each: sixty steps.
    app::StepClock steady;
    int total = 0;
    for (int i = 0; i < 60; ++i) total += steady.advance(1.0 / 60.0);
    EXPECT_EQ(total, 60);
}

TEST(StepClock, AStallDoesNotBurst) {
    app::StepClock clock;
    EXPECT_EQ(clock.advance(2.0), app::StepClock::kMaxStepsPerFrame);
    EXPECT_LT(clock.carry(), app::StepClock::kStep);
    // The next normal frame runs normally, not the 115 steps left over.
    EXPECT_LE(clock.advance(app::StepClock::kStep), 1);
    EXPECT_EQ(clock.advance(-1), 0);
}

TEST(WindowFit, ShrinksToTheUsableAreaKeepingTheAspect) {
    struct Case {
        app::WindowSize wanted, usable, frame, expected;
    };
    const Case cases[] = {
        // Room to spare: the size asked for, never larger.
        {{480, 800}, {1920, 1080}, {2, 25}, {480, 800}},
        // A 1366x768 laptop with a 25-point title bar: 743 high, 445 across.
        {{480, 800}, {1366, 768}, {0, 25}, {445, 743}},
        {{480, 854}, {1366, 768}, {2, 30}, {414, 738}},
        // Narrow rather than short: the width decides.
        {{480, 800}, {300, 2000}, {0, 0}, {300, 500}},
        // A saved size goes through the same clamp, keeping its own aspect.
        {{1000, 500}, {800, 600}, {0, 0}, {800, 400}},
        // Nothing usable: one point, never zero or negative.
        {{480, 800}, {10, 10}, {20, 40}, {1, 1}},
        {{0, 800}, {1366, 768}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        app::WindowSize got = app::fitToDisplay(c.wanted, c.usable, c.frame);
        EXPECT_EQ(got.w, c.expected.w) << c.wanted.w << "x" << c.wanted.h << " in " << c.usable.w;
        EXPECT_EQ(got.h, c.expected.h) << c.wanted.w << "x" << c.wanted.h << " in " << c.usable.w;
        if (got.w > 1) {
            EXPECT_LE(got.w + c.frame.w, c.usable.w);
            EXPECT_LE(got.h + c.frame.h, c.usable.h);
        }
    }
}

namespace {

// The pack's density from how many pixels a design point takes: the 2x pack
// from 1.2 up, the 1x pack from 1.1 down, and in between what is in use,
// so a window resized by hand around one size does not keep switching.
TEST(PackDensity, FollowsTheOutputScaleWithAGap) {
    struct Case {
        float current, scale, want;
    } cases[] = {
        {1, 1.0f, 1}, {1, 1.15f, 1}, {1, 1.2f, 2}, {1, 1.28f, 2},   // fullscreen, 1024 pixels tall
        {1, 1.35f, 2}, {1, 4.0f, 2}, {2, 1.15f, 2}, {2, 1.1f, 1}, {2, 0.5f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::packDensity(c.current, c.scale), c.want) << c.current << " at " << c.scale;
}

}  // namespace
