// What changed between two frames: the quads a diff reports, and the areas
// they become.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "engine/render/damage.h"

using namespace engine;

namespace {

// A 10-point square at x, textured with `t`.
DrawQuad square(const Texture* t, float x) {
    DrawQuad q{t, {}, true};
    q.v[0] = {x, 0, 0, 1, 255, 255, 255, 255};
    q.v[1] = {x + 10, 0, 1, 1, 255, 255, 255, 255};
    q.v[2] = {x + 10, 10, 1, 0, 255, 255, 255, 255};
    q.v[3] = {x, 10, 0, 0, 255, 255, 255, 255};
    return q;
}

// The quads diff() reports, as "texture name @ x", sorted.
std::vector<std::string> changes(const ShownFrame& shown, const DrawList& next) {
    std::vector<std::string> out;
    shown.diff(next, sameVertices, [&](const DrawQuad& q) {
        out.push_back(q.texture->name + "@" + std::to_string(int(q.v[0].x)));
    });
    std::sort(out.begin(), out.end());
    return out;
}

bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

TEST(ShownFrame, ReportsTheQuadsThatChangedAndNoOthers) {
    Texture a, b, c, d;
    a.name = "a", b.name = "b", c.name = "c", d.name = "d";
    const DrawList before{square(&a, 0), square(&b, 20), square(&c, 40)};
    struct Case {
        const char* what;
        DrawList next;
        bool bumpB;                       // b's pixels change after the frame was shown
        std::vector<std::string> changed;
    } cases[] = {
        {"unchanged", before, false, {}},
        {"moved: old and new place", {square(&a, 0), square(&b, 25), square(&c, 40)}, false, {"b@20", "b@25"}},
        {"new pixels, same texture", before, true, {"b@20", "b@20"}},
        {"inserted", {square(&a, 0), square(&d, 60), square(&b, 20), square(&c, 40)}, false, {"d@60"}},
        {"removed", {square(&a, 0), square(&c, 40)}, false, {"b@20"}},
        {"another texture in its place", {square(&a, 0), square(&d, 20), square(&c, 40)}, false, {"b@20", "d@20"}},
        {"all gone", {}, false, {"a@0", "b@20", "c@40"}},
    };
    for (const Case& k : cases) {
        ShownFrame shown;
        shown.remember(before, {100, 100});
        if (k.bumpB) ++b.version;
        EXPECT_EQ(changes(shown, k.next), k.changed) << k.what;
        EXPECT_EQ(shown.same(k.next), k.changed.empty()) << k.what;
    }
}

TEST(ShownFrame, QuadsDrawingAlikeAreNoChange) {
    Texture a;
    a.name = "a";
    ShownFrame shown;
    shown.remember({square(&a, 0)}, {100, 100});
    std::vector<std::string> seen;
    // A renderer that lands both on the same pixels.
    shown.diff({square(&a, 0.25f)}, [](const DrawQuad&, const DrawQuad&) { return true; },
               [&](const DrawQuad& q) { seen.push_back(q.texture->name); });
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(shown.same({square(&a, 0.25f)}));   // the window's test is exact

    EXPECT_TRUE(shown.sameOutput({100, 100}));
    EXPECT_FALSE(shown.sameOutput({100, 120}));
    shown.forget();
    EXPECT_FALSE(shown.same({square(&a, 0)}));
    EXPECT_TRUE(shown.sameOutput({100, 100}));
}

TEST(Damage, MergesAreasThatTouchAndBoxesManyIntoOne) {
    Damage d;
    d.add({0, 0, 10, 10});
    d.add({15, 0, 10, 10});   // 5 pixels apart: one area
    d.add({100, 100, 10, 10});
    ASSERT_EQ(d.rects.size(), 2u);
    EXPECT_TRUE(d.rects[0] == (SDL_Rect{0, 0, 25, 10}) || d.rects[1] == (SDL_Rect{0, 0, 25, 10}));
    EXPECT_EQ(d.area(), 25 * 10 + 10 * 10);

    Damage many;
    for (int i = 0; i < 9; ++i) many.add({i * 100, 0, 10, 10});
    ASSERT_EQ(many.rects.size(), 1u);
    EXPECT_TRUE(many.rects[0] == (SDL_Rect{0, 0, 810, 10}));

    EXPECT_FALSE(d.mostOf({0, 0, 100, 100}));
    Damage big;
    big.add({0, 0, 100, 61});
    EXPECT_TRUE(big.mostOf({0, 0, 100, 100}));
}

TEST(Damage, GrowsOverBoxesItsEdgeWouldCut) {
    Damage d;
    d.add({50, 50, 10, 10});
    // The first is cut by the area; once grown over it, the area cuts the
    // second; the third lies inside, the fourth apart.
    std::vector<SDL_Rect> boxes{{55, 55, 20, 5}, {70, 58, 20, 4}, {52, 52, 2, 2}, {200, 200, 5, 5}};
    Damage grown = d.grownOver(boxes);
    ASSERT_EQ(grown.rects.size(), 1u);
    EXPECT_TRUE(grown.rects[0] == (SDL_Rect{50, 50, 40, 12}));
}
