// Drawing a busy frame offscreen: 300 sprites (62x62 tiles, four textures
// as on the board) and 30 labels over a full-screen background, through
// the engine (scene -> DrawList -> Renderer) against raw SDL_RenderGeometry
// of the very same quads on the same renderer. Each iteration waits for the
// frame to finish (a one-pixel read back). The ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>
#include "engine/engine.h"
#include "engine/render/render.h"

namespace {

// Builds a filled circle as RGBA bytes. The distance d is scaled so that 1 is the middle of an
// edge: below 0.9 alpha is 255, up to 1 it is 128, beyond that 0. At size 62, c is 30.5 and a
// corner pixel has d of about 1.41, so it is transparent. The size must be at least 2, since c
// divides the distance.
engine::RefPtr<engine::Texture> disc(int size, uint8_t r, uint8_t g, uint8_t b) {
    engine::RefPtr<engine::Texture> t(engine::make<engine::Texture>());
    std::vector<uint8_t> px;
    float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c) / c;
            px.insert(px.end(), {r, g, b, uint8_t(d < 0.9f ? 255 : d > 1 ? 0 : 128)});
        }
    t->setPixels(size, size, std::move(px));
    return t;
}

// Scene, textures and recorded quads shared by the three benchmarks, so that their times concern
// the same frame.
struct Fixture {
    std::vector<std::unique_ptr<engine::SpriteFrame>> frames;
    std::vector<engine::RefPtr<engine::Texture>> textures;
    std::unique_ptr<engine::Renderer> renderer;
    engine::DrawList list;

    // The sprite is given a raw pointer to its frame, so the fixture keeps the frame alive in
    // frames. Growth of that vector moves the unique_ptrs, not the frames, and the pointers stay
    // valid.
    engine::Sprite* sprite(const engine::RefPtr<engine::Texture>& t) {
        auto f = std::make_unique<engine::SpriteFrame>();
        f->texture = t;
        f->rect = engine::Rect(0, 0, float(t->width), float(t->height));
        f->originalSize = engine::Size(float(t->width), float(t->height));
        engine::Sprite* s = engine::Sprite::create();
        s->setDisplayFrame(f.get());
        frames.push_back(std::move(f));
        return s;
    }

    Fixture() {
        engine::setLogSink([](const std::string&) {});
        engine::initOffscreenVideo();
        engine::Files::get().setRoot(GLOAM_TEST_ASSET_DIR);
        engine::Files::get().loadAliases("aliases.txt");
        engine::Director& d = engine::Director::get();
        d.setDesignSize({480, 800});
        engine::Scene* scene = engine::Scene::create();
        engine::RefPtr<engine::Texture> bg(engine::make<engine::Texture>());
        // 64 bytes are 4 x 4 pixels of four channels. Scaled by 120 and 200 below, the tile
        // measures 480 x 800, the design size.
        bg->setPixels(4, 4, std::vector<uint8_t>(64, 90));
        for (auto& p : bg->pixels) p = 60;
        bg->setPixels(4, 4, std::vector<uint8_t>(bg->pixels));
        engine::Sprite* back = sprite(bg);
        back->setScaleX(120);
        back->setScaleY(200);
        back->setPosition(240, 400);
        scene->addChild(back, -1);
        textures = {disc(62, 230, 60, 50), disc(62, 170, 170, 190), disc(62, 160, 110, 60),
                    disc(62, 150, 80, 200)};
        // Tiles in runs of one texture, the way board rows tend to batch.
        for (int i = 0; i < 300; ++i) {
            // Sprites 0 to 7 take texture 0, 8 to 15 texture 1, and sprite 32 is back at texture
            // 0.
            engine::Sprite* s = sprite(textures[(i / 8) % 4]);
            // Spreads the tiles in a fixed pattern, the same on each run: sprite 12 lands at (55,
            // 667).
            s->setPosition(31 + float((i * 37) % 420), 31 + float((i * 53) % 740));
            scene->addChild(s);
        }
        for (int i = 0; i < 30; ++i) {
            // The text differs per label, from "x 0" to "x 1073".
            engine::Label* l = engine::Label::create("x " + std::to_string(i * 37), "tahomabd.ttf", 17);
            // Six columns and five rows: label 7 sits at (120, 220).
            l->setPosition(40 + float((i % 6) * 80), 100 + float((i / 6) * 120));
            scene->addChild(l, 1);
        }
        d.runWithScene(scene);
        d.step();
        renderer = engine::Renderer::offscreen(480, 800);
        // Recorded once; the renderer-only and raw benchmarks both read this list, so it must stay
        // unchanged afterwards.
        d.draw(list);
        std::printf("renderer: %s, %zu quads\n", renderer ? renderer->backend().c_str() : "none",
                    list.size());
    }

    // SDL may queue draw calls, so without the read back an iteration could end before its drawing
    // is done. The pitch of 4 is one RGBA pixel.
    void sync() {
        uint8_t px[4];
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer->sdl(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
    }
};

// Built on the first call. The benchmarks call it ahead of their timing loops, which keeps the
// setup out of the measured time.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Times the scene walk and the rendering together. It fills a list of its own, leaving the
// fixture's recorded one alone.
void BM_EngineSceneDraw(benchmark::State& state) {
    Fixture& f = fixture();
    engine::DrawList list;
    for (auto _ : state) {
        engine::Director::get().draw(list);
        f.renderer->draw(list, {480, 800});
        f.sync();
    }
}
BENCHMARK(BM_EngineSceneDraw)->Unit(benchmark::kMicrosecond);

// Replays the recorded list, so the gap to BM_EngineSceneDraw is the cost of walking the scene.
void BM_EngineRendererOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.renderer->draw(f.list, {480, 800});
        f.sync();
    }
    state.counters["batches"] = f.renderer->batches();
}
BENCHMARK(BM_EngineRendererOnly)->Unit(benchmark::kMicrosecond);

// The same quads, already in screen space and in the renderer's cached
// textures, drawn with the fewest SDL calls possible.
void BM_RawRenderGeometry(benchmark::State& state) {
    // The runs are assembled before the loop; only clearing, drawing and the read back are timed.
    Fixture& f = fixture();
    struct Run {
        SDL_Texture* texture;
        SDL_BlendMode mode;
        std::vector<SDL_Vertex> verts;
        std::vector<int> indices;
    };
    std::vector<Run> runs;
    for (const engine::DrawQuad& q : f.list) {
        SDL_Texture* t = f.renderer->textureFor(q.texture);
        SDL_BlendMode mode = q.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
        // Only neighbouring quads are merged, which preserves the drawing order: textures A A B A
        // give three runs, not two.
        if (runs.empty() || runs.back().texture != t || runs.back().mode != mode)
            runs.push_back({t, mode, {}, {}});
        Run& r = runs.back();
        // Indices count from the start of the run, so its second quad has base 4 and adds 4, 5, 6,
        // 4, 6, 7.
        int base = int(r.verts.size());
        // The list's y grows upwards and SDL's downwards, hence the flip against the 800 pixel
        // height: y 100 becomes 700.
        for (const engine::DrawVertex& v : q.v)
            r.verts.push_back({{v.x, 800 - v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}});
        for (int i : {0, 1, 2, 0, 2, 3}) r.indices.push_back(base + i);
    }
    SDL_Renderer* sr = f.renderer->sdl();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sr, 0, 0, 0, 255);
        SDL_RenderClear(sr);
        for (Run& r : runs) {
            // The blend mode belongs to the texture, and two runs may share a texture with
            // different modes, so it is set before each draw.
            SDL_SetTextureBlendMode(r.texture, r.mode);
            SDL_RenderGeometry(sr, r.texture, r.verts.data(), int(r.verts.size()), r.indices.data(),
                               int(r.indices.size()));
        }
        f.sync();
    }
    state.counters["batches"] = double(runs.size());
}
BENCHMARK(BM_RawRenderGeometry)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    // Skips aggregate rows such as mean and median. With repetitions, a later run of the same name
    // overwrites the earlier one. The base class still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.perIteration;
    // A command line filter can leave a benchmark out, so each name is looked up with count before
    // operator[], which would insert a zero. The raw time is also the divisor and must be above
    // zero.
    if (t.count("BM_RawRenderGeometry") && t["BM_RawRenderGeometry"] > 0) {
        double raw = t["BM_RawRenderGeometry"];
        if (t.count("BM_EngineRendererOnly"))
            std::printf("ratio renderer / raw SDL_RenderGeometry: %.2f\n", t["BM_EngineRendererOnly"] / raw);
        // All three benchmarks report in microseconds, so the units cancel: 300 against 200 prints
        // 1.50.
        if (t.count("BM_EngineSceneDraw"))
            std::printf("ratio scene draw + renderer / raw SDL_RenderGeometry: %.2f\n",
                        t["BM_EngineSceneDraw"] / raw);
    }
    engine::releaseScreenshotRenderer();
    // The fixture is static and outlives main; the reset destroys its renderer here instead of
    // during static destruction.
    fixture().renderer.reset();
    benchmark::Shutdown();
    return 0;
}
