// assetgen: draws Gloamhollow's default asset pack from the manifest.
//
//   assetgen --manifest data/assets/manifest.txt --out build/assets
//            [--fonts /usr/share/fonts/truetype/dejavu] [--jobs N]
//
// Writes the image files under their own names, one PNG + plist per sprite
// sheet, WAV sounds, the fonts, aliases.txt, desktop icons and
// contact_sheet.png (every asset with its name, for review). The drawings are
// vectors, so every image and sheet is drawn again at twice the pixels into
// 2x/ under the same name: a 2x sheet is its 1x sheet's layout doubled, so
// the one plist (in points) serves both.
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/manifest.h"
#include "tools/assetgen/pack.h"
#include "tools/assetgen/preview.h"
#include "tools/assetgen/recipes.h"
#include "tools/assetgen/sound.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

struct Options {
    std::string manifest, out, fonts = "/usr/share/fonts/truetype/dejavu";
    std::string preview;  // mock screens for review, not part of the pack
    int jobs = 0;
};

// The 2x pack's folder inside the pack.
const char* const k2x = "2x";

// A picture to draw and its results. entry points into main's entries, so that vector must not
// change while these exist. The surfaces start null, one job fills them and main destroys them at
// the end, after the last reader.
struct Drawn {
    const Entry* entry = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* surface2x = nullptr;   // images and frames only
};

std::mutex logMutex;
std::atomic<bool> failed{false};

// Reports a problem and lets the run go on, so several can show up at once; main turns the flag
// into exit code 1. Takes logMutex, which is not recursive, so a caller that already holds it
// would lock up.
void fail(const std::string& msg) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "assetgen: %s\n", msg.c_str());
    failed = true;
}

// Runs the jobs on `threads` workers.
void runParallel(std::vector<std::function<void()>>& jobs, int threads) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // next++ on the atomic hands each index to one worker. With 3 jobs and 2 workers the
            // indexes 0 to 2 do work, and 3 and 4 end the loops. An exception leaving a job would
            // end the program, as nothing catches it in the thread.
            for (size_t i = next++; i < jobs.size(); i = next++) jobs[i]();
        });
    // The workers use jobs and next by reference, so they must be done before this returns;
    // callers also rely on it to read the results.
    for (auto& th : pool) th.join();
}

// A name must stay inside the pack: relative, no "..".
bool safeName(const std::string& n) {
    // A backslash is refused because on Linux fs::path takes it as an ordinary character, so the
    // loop below would not see a ".." between two of them.
    if (n.empty() || n[0] == '/' || n.find('\\') != std::string::npos) return false;
    // Compares whole path parts: "a/../b.png" is refused, "a..b.png" passes.
    for (const auto& part : fs::path(n))
        if (part == "..") return false;
    return true;
}

bool ensureParent(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return !ec;
}

bool writePng(cairo_surface_t* s, const fs::path& p) {
    if (!ensureParent(p)) return false;
    return cairo_surface_write_to_png(s, p.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeText(const fs::path& p, const std::string& text) {
    if (!ensureParent(p)) return false;
    fs::path tmp = p;
    // The new text goes to a neighbour file and replaces the old one in a single rename, so the
    // old file stays in place while the new one is being written. Using the same folder keeps both
    // on one file system, which rename needs.
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o << text;
        if (!o.good()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

// Draws `e` at `scale` pixels a point; the recipe works in points.
cairo_surface_t* draw(const Entry& e, const RecipeMap& recipes, int scale = 1) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width * scale, e.height * scale);
    cairo_t* cr = cairo_create(s);
    // The recipe keeps getting the size in points: a 100 by 40 entry at scale 2 draws on 200 by 80
    // pixels with the same coordinates.
    cairo_scale(cr, scale, scale);
    recipes.at(e.recipe)(cr, e, e.width, e.height);
    // A cairo context keeps its first error and ignores later drawing, so one check at the end
    // covers the whole recipe. The surface is returned even then, and the caller owns it.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        fail(e.name + ": cairo: " + cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// An icon named .svg is drawn once more as vectors, for the scalable icon.
bool isSvg(const std::string& name) { return fs::path(name).extension() == ".svg"; }

bool writeSvg(const Entry& e, const RecipeMap& recipes, const fs::path& p) {
    if (!ensureParent(p)) return false;
    cairo_surface_t* s = cairo_svg_surface_create(p.c_str(), e.width, e.height);
    cairo_t* cr = cairo_create(s);
    recipes.at(e.recipe)(cr, e, e.width, e.height);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the surface's status is read after it to catch
    // write errors too.
    cairo_surface_finish(s);
    ok = ok && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value it takes. An option at the end of the line gets an empty string,
        // which for --manifest and --out ends in the usage message.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest") o.manifest = value();
        else if (a == "--out") o.out = value();
        else if (a == "--fonts") o.fonts = value();
        else if (a == "--jobs") o.jobs = std::atoi(value().c_str());
        else if (a == "--preview") o.preview = value();
        else {
            std::fprintf(stderr, "assetgen: unknown argument %s\n", a.c_str());
            return false;
        }
    }
    if (o.manifest.empty() || o.out.empty()) {
        std::fprintf(stderr, "usage: assetgen --manifest FILE --out DIR [--fonts DIR] [--jobs N]\n");
        return false;
    }
    // hardware_concurrency may be 0 when unknown, which becomes 1; 32 processors become 16. Text
    // that atoi cannot read counts as 0 and lands here too.
    if (o.jobs <= 0) o.jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    return true;
}

// Checks names, recipes and sheets before anything is drawn.
bool validate(const std::vector<Entry>& entries, const RecipeMap& recipes) {
    std::set<std::string> sheets, seen;
    // Sheets are gathered first, so a frame may stand before its sheet in the manifest.
    for (const Entry& e : entries)
        if (e.kind == "sheet") sheets.insert(e.sheet);
    bool ok = true;
    auto bad = [&](const Entry& e, const std::string& why) {
        fail("manifest line " + std::to_string(e.line) + " (" + e.name + "): " + why);
        ok = false;
    };
    for (const Entry& e : entries) {
        if (!safeName(e.name) || (!e.real.empty() && !safeName(e.real))) bad(e, "name leaves the pack");
        // One frame name may appear on two sheets, but not twice on one: buildSheet finds its
        // frames by name alone.
        std::string key = e.kind + "|" + e.sheet + "|" + e.name;
        if (!seen.insert(key).second) bad(e, "listed twice");
        if ((e.kind == "image" || e.kind == "frame" || e.kind == "icon") && !recipes.count(e.recipe))
            bad(e, "no drawing recipe " + e.recipe);
        if (e.kind == "frame" && !sheets.count(e.sheet)) bad(e, "unknown sheet " + e.sheet);
        if (e.kind == "sound" && !hasSound(e.recipe)) bad(e, "no sound recipe " + e.recipe);
    }
    return ok;
}

// ---- Contact sheet ----

void contactSheet(const std::vector<Drawn>& drawn, const fs::path& path) {
    const int cols = 20, cellW = 150, cellH = 176, thumb = 132, top = 60;
    int rows = int((drawn.size() + cols - 1) / cols);
    int W = cols * cellW, H = top + rows * cellH;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    setCol(cr, hex(0x22222a));
    cairo_paint(cr);
    TextStyle head;
    head.size = 28;
    head.fill = hex(0xffffff);
    textCentred(cr, "Gloamhollow asset pack - " + std::to_string(drawn.size()) + " images and frames", W / 2.0, 30,
                head);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Entry& e = *drawn[i].entry;
        double x = double(i % cols) * cellW, y = top + double(i / cols) * cellH;
        // Checkerboard shows transparency
        for (int cy = 0; cy < thumb; cy += 12)
            for (int cx = 0; cx < thumb; cx += 12) {
                cairo_rectangle(cr, x + 9 + cx, y + 4 + cy, 12, 12);
                setCol(cr, ((cx + cy) / 12) % 2 ? hex(0x3a3a46) : hex(0x4a4a58));
                cairo_fill(cr);
            }
        // Shrinks to fit but does not enlarge: 264 by 100 gets k = 0.5 and becomes 132 by 50,
        // while a small icon stays at its own size.
        double k = std::min(1.0, double(thumb) / std::max(e.width, e.height));
        double dw = e.width * k, dh = e.height * k;
        cairo_save(cr);
        cairo_translate(cr, x + 9 + (thumb - dw) / 2, y + 4 + (thumb - dh) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, drawn[i].surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        std::string tag = e.kind == "frame" ? e.sheet.substr(0, e.sheet.find('.')) : e.kind;
        TextStyle st;
        st.size = 10;
        st.bold = false;
        st.fill = hex(0xe8e8f0);
        st.maxWidth = cellW - 6;
        std::string label = e.name;
        std::string second = tag + "  " + std::to_string(e.width) + "x" + std::to_string(e.height);
        textCentred(cr, label, x + cellW / 2.0, y + thumb + 16, st);
        st.fill = hex(0x9aa0b8);
        textCentred(cr, second, x + cellW / 2.0, y + thumb + 30, st);
    }
    cairo_destroy(cr);
    if (!writePng(s, path)) fail("cannot write " + path.string());
    cairo_surface_destroy(s);
}

// ---- Sheets ----

void buildSheet(const Entry& sheet, std::vector<Drawn*>& frames, const fs::path& out) {
    std::vector<PackItem> items;
    for (Drawn* d : frames) {
        PackItem item{d->entry->name, d->entry->width, d->entry->height};
        cairo_surface_flush(d->surface);
        // ARGB32 keeps alpha in each pixel's top byte.
        const unsigned char* data = cairo_image_surface_get_data(d->surface);
        uint32_t probe = 0xff000000u;
        // Finds which byte of a stored pixel holds the alpha: 3 on a little-endian machine, 0 on a
        // big-endian one. trimItem then starts at that byte and steps 4 to the next pixel.
        int alphaByte = reinterpret_cast<const unsigned char*>(&probe)[3] == 0xff ? 3 : 0;
        trimItem(item, data + alphaByte, cairo_image_surface_get_stride(d->surface), 4);
        items.push_back(item);
    }
    int W = 0, H = 0;
    if (!packSheet(items, 2048, W, H)) {
        fail(sheet.sheet + ": frames do not fit in 2048x2048");
        return;
    }
    // Looked up by name, so it does not matter in which order packSheet leaves the items.
    std::map<std::string, Drawn*> byName;
    for (Drawn* d : frames) byName[d->entry->name] = d;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(s);
    for (const PackItem& it : items) {
        cairo_save(cr);
        cairo_rectangle(cr, it.x, it.y, it.w, it.h);
        cairo_clip(cr);
        // The frame is placed so that its first kept pixel lands on the item's corner: with left =
        // 5 and x = 100 it starts at 95. The clip confines the paint to the item's own rectangle.
        cairo_set_source_surface(cr, byName[it.name]->surface, it.x - it.left, it.y - it.top);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    if (!writePng(s, out / sheet.name)) fail("cannot write " + sheet.name);
    cairo_surface_destroy(s);
    // The same layout at twice the pixels.
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W * 2, H * 2);
    cr = cairo_create(s);
    for (const PackItem& it : items) {
        cairo_save(cr);
        cairo_rectangle(cr, it.x * 2, it.y * 2, it.w * 2, it.h * 2);
        cairo_clip(cr);
        cairo_set_source_surface(cr, byName[it.name]->surface2x, (it.x - it.left) * 2, (it.y - it.top) * 2);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    if (!writePng(s, out / k2x / sheet.name)) fail("cannot write 2x " + sheet.name);
    cairo_surface_destroy(s);
    if (!writeText(out / sheet.sheet, plistXml(items, sheet.name, W, H))) fail("cannot write " + sheet.sheet);
    // Taken after the last call to fail, which locks the same mutex.
    std::lock_guard<std::mutex> lock(logMutex);
    std::printf("assetgen: %s: %zu frames on %dx%d\n", sheet.sheet.c_str(), items.size(), W, H);
}

// ---- Sounds, fonts, aliases ----

std::string aliasTable(const std::vector<Entry>& entries) {
    std::string t =
        "# Logical names the game uses -> files this pack ships.\n"
        "# Generated by assetgen from data/assets/manifest.txt.\n";
    for (const Entry& e : entries)
        if ((e.kind == "sound" || e.kind == "font") && e.name != e.real) t += e.name + " = " + e.real + "\n";
    return t;
}

void copyFont(const Entry& e, const Options& o, const fs::path& out) {
    fs::path src = fs::path(o.fonts) / e.recipe, dst = out / e.real;
    std::error_code ec;
    ensureParent(dst);
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
    if (ec) fail("cannot copy font " + src.string() + ": " + ec.message() + " (install fonts-dejavu-core)");
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseArgs(argc, argv, opt)) return 2;
    std::string error;
    std::vector<Entry> entries = readManifest(opt.manifest, error);
    if (!error.empty()) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    RecipeMap recipes;
    addTileRecipes(recipes);
    addUiRecipes(recipes);
    addSceneRecipes(recipes);
    addEffectRecipes(recipes);
    // Must come before the jobs: draw looks recipes up with at, and a throw inside a worker would
    // end the program.
    if (!validate(entries, recipes)) return 1;
    fs::path out = opt.out;
    fs::create_directories(out);

    // Draw every picture and synthesise every sound in parallel.
    std::vector<Drawn> drawn;
    // drawn is complete before the jobs take references to its elements; a later push_back could
    // move them.
    for (const Entry& e : entries)
        if (e.kind == "image" || e.kind == "frame" || e.kind == "icon") drawn.push_back({&e, nullptr});
    std::vector<std::function<void()>> jobs;
    for (Drawn& d : drawn)
        jobs.push_back([&d, &recipes, &out] {
            const Entry& e = *d.entry;
            d.surface = draw(e, recipes);
            // A frame gets no file of its own; buildSheet puts it on a sheet later.
            bool ok = e.kind == "frame" ||
                      (isSvg(e.name) ? writeSvg(e, recipes, out / e.name) : writePng(d.surface, out / e.name));
            if (!ok) fail("cannot write " + e.name);
            if (e.kind == "icon") return;
            d.surface2x = draw(e, recipes, 2);
            if (e.kind == "image" && !writePng(d.surface2x, out / k2x / e.name)) fail("cannot write 2x " + e.name);
        });
    std::set<std::string> realSounds;
    for (const Entry& e : entries) {
        // Several names may share one file. The first entry makes it, so two workers do not write
        // the same path; aliasTable still lists the other names. Fonts go through the same set,
        // which the closing message counts.
        if (e.kind == "sound" && realSounds.insert(e.real).second)
            jobs.push_back([&e, &out] {
                fs::path p = out / e.real;
                if (!ensureParent(p) || !writeWav(p.string(), synthesise(e))) fail("cannot write " + e.real);
            });
        if (e.kind == "font" && realSounds.insert(e.real).second) jobs.push_back([&e, &opt, &out] { copyFont(e, opt, out); });
    }
    runParallel(jobs, opt.jobs);

    // Pack the sheets and draw the contact sheet.
    jobs.clear();
    std::map<std::string, std::vector<Drawn*>> bySheet;
    for (Drawn& d : drawn)
        if (d.entry->kind == "frame") bySheet[d.entry->sheet].push_back(&d);
    for (const Entry& e : entries)
        if (e.kind == "sheet") jobs.push_back([&e, &bySheet, &out] { buildSheet(e, bySheet[e.sheet], out); });
    jobs.push_back([&drawn, &out] { contactSheet(drawn, out / "contact_sheet.png"); });
    runParallel(jobs, opt.jobs);

    if (!writeText(out / "aliases.txt", aliasTable(entries))) fail("cannot write aliases.txt");
    if (!opt.preview.empty()) {
        fs::create_directories(opt.preview);
        // The lookup lends out the 1x surfaces, so this runs before they are destroyed. image
        // tells an image from a frame or icon of the same name; an unknown name gives null.
        writePreviews(
            [&drawn](bool image, const std::string& name) -> cairo_surface_t* {
                for (const Drawn& d : drawn)
                    if (d.entry->name == name && (d.entry->kind == "image") == image) return d.surface;
                return nullptr;
            },
            opt.preview);
    }
    for (Drawn& d : drawn) {
        if (d.surface) cairo_surface_destroy(d.surface);
        if (d.surface2x) cairo_surface_destroy(d.surface2x);
    }
    // Read after all the workers have joined. What could be written stays in the output folder
    // even when the run fails.
    if (failed) return 1;
    std::printf("assetgen: %zu pictures, %zu sounds and fonts written to %s\n", drawn.size(), realSounds.size(),
                out.string().c_str());
    return 0;
}
