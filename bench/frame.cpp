// Frame cost of the busiest scenes, update and draw apart, on SDL's OpenGL
// renderer (offscreen video driver, Mesa) and on its software renderer.
//
// Each frame: one director step (the update), then on every renderer our
// draw (the scene's draw list, the renderer, a one-pixel read back so the
// frame is finished) and the raw draw of every quad of the same list:
// already in screen space, in textures of its own with SDL's defaults
// (linear filtering), one SDL_RenderGeometry call per run of one texture and
// blend mode (fewer calls cannot keep the drawing order), each quad split
// the way SDL's software renderer blits as a rectangle, and the same read
// back. Which of the two goes first alternates from frame to frame. Ours can
// come out cheaper: it skips what cannot show, draws large sparse images as
// their non-empty blocks and samples quads on whole pixels with nearest
// filtering (engine/render).
//
// Scenes: a round in insane mode with a chain drawn every second (glows
// under the chain, bursts from the cleared one and more blasts on the way);
// the main menu with its fog and eyes; the results screen filling its level
// bar, over the round that ended.
//
// Targets: update p99 under 0.5 ms (3 % of 16.7 ms); our draw at most 1.3
// times the raw draw (medians) on each renderer; on OpenGL the whole frame
// (update and draw) p99 under 8 ms. Lines starting with "= " are the summary
// that bench/run gathers.
//
// Run: bench_frame [--frames N] [--renderer opengl|software] [--trace]
// (--trace: the cost of each draw call of each scene's last frame, drawn raw;
// GLOAM_BENCH_SAMPLES=FILE: every round frame's figures into FILE.)
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/render.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/GameOverLayer.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Stats {
    double p50 = 0, p99 = 0;
};

Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
    return s;
}

// The game, stepped with the wall clock following game time.
struct Game {
    AppDelegate app;
    double clockBase = 1700000000;
    long steps = 0;

    void step() {
        engine::Director::get().step();
        ++steps;
        engine::WallClock::set(clockBase + double(steps) / 60.0);
    }
    void wait(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) step();
    }
};

// One renderer and the samples of our draw and the raw draw on it.
struct Target {
    std::string name;
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<double> ours, raw, frame;
    int batches = 0;
    size_t quads = 0;

    void finish() {
        uint8_t px[4];
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer->sdl(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
    }

    double drawOurs(const engine::DrawList& list, engine::Size design) {
        auto t0 = Clock::now();
        engine::DrawList frameList;
        engine::Director::get().draw(frameList);
        renderer->draw(frameList, design);
        renderer->present();
        finish();
        double ms = msSince(t0);
        batches = renderer->batches();
        quads = frameList.size();
        return ms;
    }

    // The same quads with the least work SDL allows.
    struct Run {
        const engine::Texture* source;
        SDL_Texture* texture;
        SDL_BlendMode mode;
        std::vector<SDL_Vertex> verts;
        std::vector<int> indices;
    };
    std::vector<Run> runs;

    // The raw draw's own textures: SDL's defaults (linear filtering), one
    // upload per image version.
    std::map<uint64_t, std::pair<uint32_t, SDL_Texture*>> rawTextures;

    SDL_Texture* rawTexture(const engine::Texture* t) {
        renderer->textureFor(t);   // decodes an image read lazily
        if (t->width <= 0 || t->pixels.size() < size_t(t->width) * t->height * 4) return nullptr;
        auto& [version, texture] = rawTextures[t->id];
        if (texture && version == t->version) return texture;
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer->sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                    t->width, t->height);
        if (!texture) return nullptr;
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_UpdateTexture(texture, nullptr, t->pixels.data(), t->width * 4);
        version = t->version;
        return texture;
    }

    void release() {
        for (auto& [id, entry] : rawTextures) SDL_DestroyTexture(entry.second);
        rawTextures.clear();
        renderer.reset();
    }

    void prepareRaw(const engine::DrawList& list, engine::Size design) {
        runs.clear();
        engine::Letterbox box = renderer->letterbox();
        for (const engine::DrawQuad& q : list) {
            SDL_Texture* t = q.texture ? rawTexture(q.texture) : nullptr;
            if (q.texture && !t) continue;
            SDL_BlendMode mode = q.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
            if (runs.empty() || runs.back().texture != t || runs.back().mode != mode)
                runs.push_back({q.texture, t, mode, {}, {}});
            Run& r = runs.back();
            int base = int(r.verts.size());
            for (const engine::DrawVertex& v : q.v) {
                engine::Vec2 p = box.designToView({v.x, v.y});
                r.verts.push_back({{p.x, p.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}});
            }
            // Split along the top-left to bottom-right diagonal, the way
            // SDL's software renderer blits a rectangle.
            const SDL_Vertex* v = &r.verts[base];
            auto sum = [&](int i) { return v[i].position.x + v[i].position.y; };
            bool d13 = std::abs(sum(1) - sum(3)) > std::abs(sum(0) - sum(2));
            for (int i : d13 ? std::array<int, 6>{0, 1, 3, 1, 2, 3} : std::array<int, 6>{0, 1, 2, 0, 2, 3})
                r.indices.push_back(base + i);
        }
    }

    double drawRaw() {
        SDL_Renderer* sr = renderer->sdl();
        auto t0 = Clock::now();
        SDL_SetRenderDrawColor(sr, 0, 0, 0, 255);
        SDL_RenderClear(sr);
        for (Run& r : runs) {
            if (r.texture) SDL_SetTextureBlendMode(r.texture, r.mode);
            else SDL_SetRenderDrawBlendMode(sr, r.mode);
            SDL_RenderGeometry(sr, r.texture, r.verts.data(), int(r.verts.size()), r.indices.data(),
                               int(r.indices.size()));
        }
        SDL_RenderFlush(sr);
        finish();
        return msSince(t0);
    }
};

struct SceneResult {
    std::string scene;
    Stats update;
    std::vector<Target> targets;   // samples moved in
};

std::vector<Target> makeTargets(const std::string& only) {
    std::vector<Target> out;
    engine::initOffscreenVideo();
    auto gl = only == "software" ? nullptr : engine::Renderer::offscreen(480, 800);
    if (only == "software") {
    } else if (gl && gl->backend() != "software") {
        out.push_back({gl->backend(), std::move(gl)});
    } else {
        std::printf("OpenGL renderer unavailable (is Mesa installed?): only the software renderer\n");
    }
    auto sw = only.empty() || only == "software" ? engine::Renderer::software(480, 800) : nullptr;
    if (sw) out.push_back({"software", std::move(sw)});
    return out;
}

// Runs `frames` measured frames: before each, `prepare` (not timed) may set up
// input; then the step (timed: update) and the draws.
template <class Prepare>
void measure(Game& game, std::vector<Target>& targets, std::vector<double>& update, int frames,
             Prepare prepare) {
    engine::Size design = engine::Director::get().winSize();
    engine::DrawList list;
    for (int i = 0; i < frames; ++i) {
        prepare(i);
        auto t0 = Clock::now();
        game.step();
        double u = msSince(t0);
        update.push_back(u);
        engine::Director::get().draw(list);
        for (Target& t : targets) {
            double ours, raw;
            if (i % 2 == 0) {
                ours = t.drawOurs(list, design);
                t.prepareRaw(list, design);
                raw = t.drawRaw();
            } else {
                t.prepareRaw(list, design);
                raw = t.drawRaw();
                ours = t.drawOurs(list, design);
            }
            t.ours.push_back(ours);
            t.raw.push_back(raw);
            t.frame.push_back(u + ours);
        }
    }
}

void clearSamples(std::vector<Target>& targets) {
    for (Target& t : targets) t.ours.clear(), t.raw.clear(), t.frame.clear();
}

// ---- the round ----

// Rows 7..0: row 0 and column 6 up to row 6 red, a chain of 13.
const char* const kThirteen[8] = {"pbgpbgp", "gpbgpbr", "bgpbgpr", "pbgpbgr",
                                  "gpbgpbr", "bgpbgpr", "pbgpbgr", "rrrrrrr"};

void layBoard(InGameMainLayer* layer) {
    static const char* names[] = {"red", "grey", "brown", "purple"};
    for (int i = 0; i < 8; ++i) {
        int r = 7 - i;
        for (int c = 0; c < 7; ++c) {
            layer->removeTile(c, r);
            int kind = int(std::string("rgbp").find(kThirteen[i][c]));
            layer->placeTile(names[kind], c, r)->setVisible(true);
        }
    }
}

std::vector<std::pair<int, int>> chainPath() {
    std::vector<std::pair<int, int>> path;
    for (int c = 0; c < 7; ++c) path.push_back({c, 0});
    for (int r = 1; r <= 6; ++r) path.push_back({6, r});
    return path;
}

// A 60-frame cycle: lay the board, drag the 13-chain a cell a frame, hold
// it, lift (bursts, the drop, new tiles); blasts on the board meanwhile.
void roundCycleInput(Game& game, InGameMainLayer* layer, int frame) {
    static const auto path = chainPath();
    engine::InputDispatcher& in = engine::Director::get().input();
    int f = frame % 60;
    engine::Size tile(62, 62);
    auto at = [&](std::pair<int, int> cell) {
        return layer->cellPosition(cell.first, cell.second, tile);
    };
    if (f == 0) layBoard(layer);
    if (f < int(path.size()))
        in.queueTouch(f == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved, 1, at(path[f]));
    else if (f == 24)
        in.queueTouch(engine::TouchPhase::Ended, 1, at(path.back()));
    if (f < 24 && f % 4 == 2) layer->addBurst(at({(frame / 4) % 5 + 1, 3 + (frame / 4) % 4}));
}

GameOverLayer* findResults() {
    for (engine::Node* child : GameScene::sharedScene()->getChildren())
        if (auto* r = dynamic_cast<GameOverLayer*>(child)) return r;
    return nullptr;
}

InGameMainLayer* startRound(Game& game) {
    engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist");
    GameScene::sharedScene()->addGameLayer(nullptr);
    for (int i = 0; i < 900 && !GameScene::sharedScene()->roundInProgress; ++i) game.step();
    game.step();
    return InGameMainLayer::sharedScene();
}

// What a window that keeps its pixels spends on the menu: only the changed
// areas redrawn (Renderer::drawChanges), every frame of 10 s.
void idleMenu(Game& game, std::vector<Target>& targets) {
    for (Target& t : targets) {
        if (!t.renderer->keepsPixels()) continue;
        engine::Size design = engine::Director::get().winSize();
        engine::DrawList list;
        engine::Director::get().draw(list);
        t.renderer->draw(list, design);
        std::vector<double> ms;
        int drawn = 0;
        for (int i = 0; i < 600; ++i) {
            game.step();
            auto t0 = Clock::now();
            engine::Director::get().draw(list);
            drawn += t.renderer->drawChanges(list, design);
            t.finish();
            ms.push_back(msSince(t0));
        }
        Stats s = stats(ms);
        double total = 0;
        for (double m : ms) total += m;
        std::printf("  menu, changes only, %s: %.3f ms median, %.3f p99, %d of 600 frames drawn, "
                    "%.1f %% of a core at 60 Hz\n",
                    t.name.c_str(), s.p50, s.p99, drawn, total / 600 * 60 / 10);
        std::printf("= menu_changes %s p50=%.3f p99=%.3f core_pct=%.2f\n", t.name.c_str(), s.p50, s.p99,
                    total / 600 * 60 / 10);
    }
}

// With --trace: what each call of the current frame costs on each renderer.
void trace(const std::string& scene, std::vector<Target>& targets) {
    engine::DrawList list;
    engine::Director::get().draw(list);
    for (Target& t : targets) {
        t.prepareRaw(list, engine::Director::get().winSize());
        std::printf("trace %s on %s:\n", scene.c_str(), t.name.c_str());
        for (const Target::Run& r : t.runs) {
            std::vector<double> ms;
            for (int i = 0; i < 20; ++i) {
                auto t0 = Clock::now();
                SDL_SetTextureBlendMode(r.texture, r.mode);
                SDL_RenderGeometry(t.renderer->sdl(), r.texture, r.verts.data(), int(r.verts.size()),
                                   r.indices.data(), int(r.indices.size()));
                SDL_RenderFlush(t.renderer->sdl());
                t.finish();
                ms.push_back(msSince(t0));
            }
            const SDL_Vertex* v = r.verts.data();
            std::printf("  %7.3f ms  %3zu quads  %-6s %-26s first (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f) uv (%.3f,%.3f)-(%.3f,%.3f) a=%d\n",
                        stats(ms).p50, r.verts.size() / 4, r.mode == SDL_BLENDMODE_BLEND ? "blend" : "opaque",
                        r.source ? r.source->name.c_str() : "(none)", v[0].position.x, v[0].position.y,
                        v[1].position.x, v[1].position.y, v[2].position.x, v[2].position.y,
                        v[0].tex_coord.x, v[0].tex_coord.y, v[2].tex_coord.x, v[2].tex_coord.y, v[0].color.a);
        }
    }
}

void report(const std::string& scene, const std::vector<double>& update,
            const std::vector<Target>& targets, int extraInfo) {
    Stats u = stats(update);
    for (const Target& t : targets) {
        Stats o = stats(t.ours), r = stats(t.raw), f = stats(t.frame);
        std::printf("  %-8s %-9s %5zu %5d   %6.3f %6.3f   %6.2f %6.2f   %6.2f %6.2f   %5.2f   %6.2f\n",
                    scene.c_str(), t.name.c_str(), t.quads, t.batches, u.p50, u.p99, o.p50, o.p99,
                    r.p50, r.p99, r.p50 > 0 ? o.p50 / r.p50 : 0, f.p99);
        std::printf("= frame %s %s update_p50=%.3f update_p99=%.3f draw_p50=%.3f draw_p99=%.3f "
                    "raw_p50=%.3f raw_p99=%.3f ratio=%.3f frame_p99=%.3f\n",
                    scene.c_str(), t.name.c_str(), u.p50, u.p99, o.p50, o.p99, r.p50, r.p99,
                    r.p50 > 0 ? o.p50 / r.p50 : 0, f.p99);
    }
    (void)extraInfo;
}

// What the figures depend on: the round's last frame drawn raw without
// batching (one call a quad) and with every quad blended.
void dependence(std::vector<Target>& targets) {
    engine::DrawList list;
    engine::Director::get().draw(list);
    engine::Size design = engine::Director::get().winSize();
    std::printf("\nThe round's frame drawn raw three ways (median ms of 100): a call a run of one\n"
                "texture, a call a quad, and every quad blended (opaque ones too):\n");
    std::printf("  %-9s %9s %12s %12s\n", "renderer", "batched", "call a quad", "all blended");
    for (Target& t : targets) {
        auto median = [&](auto&& draw) {
            std::vector<double> v;
            for (int i = 0; i < 100; ++i) v.push_back(draw());
            return stats(v).p50;
        };
        t.prepareRaw(list, design);
        double ours = median([&] { return t.drawRaw(); });
        // One call a quad: what drawing without batching (or without atlases,
        // where each sprite has its own texture) costs.
        std::vector<Target::Run> batched = t.runs, single;
        for (const Target::Run& r : batched)
            for (size_t q = 0; q < r.verts.size() / 4; ++q)
                single.push_back({r.source, r.texture, r.mode,
                                  {r.verts.begin() + q * 4, r.verts.begin() + q * 4 + 4},
                                  {r.indices.begin() + q * 6, r.indices.begin() + q * 6 + 6}});
        for (Target::Run& r : single)
            for (int& i : r.indices) i %= 4;
        t.runs = single;
        double perQuad = median([&] { return t.drawRaw(); });
        t.runs = batched;
        for (Target::Run& r : t.runs) r.mode = SDL_BLENDMODE_BLEND;
        double blended = median([&] { return t.drawRaw(); });
        std::printf("  %-9s %9.2f %12.2f %12.2f\n", t.name.c_str(), ours, perQuad, blended);
        std::printf("= depend %s batched=%.3f per_quad=%.3f all_blended=%.3f calls=%zu quads=%zu\n",
                    t.name.c_str(), ours, perQuad, blended, batched.size(), single.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1200;
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(60, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--renderer") == 0) only = argv[i + 1];
    }
    bool tracing = false;
    for (int i = 1; i < argc; ++i) tracing |= std::strcmp(argv[i], "--trace") == 0;

    engine::setLogSink([](const std::string&) {});
    engine::Files::get().setRoot(GLOAM_TEST_ASSET_DIR);
    engine::Files::get().loadAliases("aliases.txt");
    engine::WallClock::set(1700000000);
    engine::Director::get().setDesignSize({480, 800});
    std::vector<Target> targets = makeTargets(only);
    if (targets.empty()) {
        std::fprintf(stderr, "bench_frame: no renderer\n");
        return 1;
    }

    Game game;
    game.app.applicationDidFinishLaunching();
    std::printf("Frame cost, ms (%d frames a scene; draw = scene draw list + renderer + finish)\n",
                frames);
    std::printf("  %-8s %-9s %5s %5s   %-13s   %-13s   %-13s   %5s   %6s\n", "scene", "renderer",
                "quads", "calls", "update p50/99", "draw p50/p99", "raw p50/p99", "ratio",
                "frame p99");

    // The menu: past the splash, fog rising and eyes blinking.
    game.wait(3.5);
    std::vector<double> update;
    measure(game, targets, update, 60, [](int) {});
    update.clear();
    clearSamples(targets);
    measure(game, targets, update, frames, [](int) {});
    report("menu", update, targets, 0);
    idleMenu(game, targets);
    if (tracing) trace("menu", targets);

    // The round: ten chains in ten seconds start the insane mode.
    InGameMainLayer* layer = startRound(game);
    if (!layer) {
        std::fprintf(stderr, "bench_frame: the round did not start\n");
        return 1;
    }
    update.clear();
    clearSamples(targets);
    measure(game, targets, update, 60 * 11,
            [&](int f) { roundCycleInput(game, layer, f); });
    if (!layer->insaneMode) std::printf("  (the insane mode did not start)\n");
    update.clear();
    clearSamples(targets);
    int insaneFrames = 0;
    int roundFrames = std::min(frames, 60 * 40);
    measure(game, targets, update, roundFrames, [&](int f) {
        roundCycleInput(game, layer, f);
        insaneFrames += layer->insaneMode;
    });
    report("round", update, targets, insaneFrames);
    if (const char* path = std::getenv("GLOAM_BENCH_SAMPLES")) {
        // Each round frame: its place in the 60-frame cycle, update, and each renderer's draw.
        if (FILE* f = std::fopen(path, "w")) {
            for (size_t i = 0; i < update.size(); ++i) {
                std::fprintf(f, "%zu %.3f", i % 60, update[i]);
                for (const Target& t : targets) std::fprintf(f, " %.3f", t.ours[i]);
                std::fprintf(f, "\n");
            }
            std::fclose(f);
        }
    }
    if (tracing) trace("round", targets);
    std::printf("  (round: insane mode on in %d of %d frames)\n", insaneFrames, roundFrames);
    dependence(targets);

    // The results screen: the round's time runs out; then the bar fills,
    // and is filled again by a fresh results screen until enough frames.
    update.clear();
    clearSamples(targets);
    layer->schedule(&InGameMainLayer::countDown, 1.0f);
    engine::InputDispatcher& in = engine::Director::get().input();
    in.queueTouch(engine::TouchPhase::Cancelled, 1, {0, 0});
    layer->roundSecond = 59;
    for (int i = 0; i < 60 * 8 && !findResults(); ++i) game.step();
    std::vector<double> resultsUpdate;
    for (int measured = 0; measured < frames; ++measured) {
        GameOverLayer* results = findResults();
        if (!results) break;
        measure(game, targets, resultsUpdate, 1, [](int) {});
        if (results->isScheduled(&GameOverLayer::progressBarIncrement)) continue;
        // The bar is full: a fresh screen fills it again.
        engine::Node* parent = results->getParent();
        results->removeFromParent(true);
        GameScene* g = GameScene::sharedScene();
        g->global_CurrentLevel = 1;
        g->global_CurrentLevelStarCount = 0;
        g->writeGameData();
        MySingleton::sharedGameManager()->roundMatchCount = 125;
        parent->addChild(GameOverLayer::create(1000), 10);
        game.step();
    }
    report("results", resultsUpdate, targets, 0);
    if (tracing) trace("results", targets);

    for (Target& t : targets) t.release();
    engine::releaseScreenshotRenderer();
    return 0;
}
