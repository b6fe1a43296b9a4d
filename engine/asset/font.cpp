/*
 * Opens fonts with SDL_ttf, measures and wraps UTF-8 text, and draws lines into a white texture
 * whose alpha channel holds the glyphs. Opened fonts are cached by name and size, and failures are
 * remembered too, so get() does not try the disk again for them until clearCache(). The cache owns
 * the fonts, so pointers from get() end with clearCache(). wrap() and render() both measure with
 * textWidth(), which keeps the line breaks and the size of the block in agreement.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "engine/asset/adopt.h"
#include "engine/asset/asset.h"

namespace engine {

namespace {

std::map<std::pair<std::string, int>, std::unique_ptr<Font>>& fonts() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<Font>> cache;
    return cache;
}

std::set<std::pair<std::string, int>>& missingFonts() {
    static std::set<std::pair<std::string, int>> missing;
    return missing;
}

// Names already logged as missing or unreadable: one line for a bad file,
// however many sizes ask for it.
std::set<std::string>& reportedFonts() {
    static std::set<std::string> reported;
    return reported;
}

// The next code point of UTF-8 text; a malformed byte reads as U+FFFD.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    // The caller must pass i below the size. It moves past this byte before any check, so
    // malformed text cannot stall a caller's loop.
    unsigned char c = s[i++];
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // following bytes. For C3 A9, 0xC3 gives 3, and (3 << 6) | 0x29 makes U+00E9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call reads it afresh as a possible lead
        // byte.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp > 0x10FFFF ? 0xFFFD : cp;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < line.size()) {
        // Runs of spaces yield no empty words, so wrapped text has single spaces between words and
        // none at the ends of a line.
        size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        pos = end;
    }
    return words;
}

// Copies a rendered line into the block; glyph pixels are white already.
void blit(SDL_Surface* line, int x0, int y0, int w, int h, std::vector<uint8_t>& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        int ty = y0 + y;
        if (ty < 0 || ty >= h) continue;
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            int tx = x0 + x;
            // A line wider than the block is centred at a negative x0; its overhang is clipped on
            // both sides instead of being written outside the buffer.
            if (tx < 0 || tx >= w) continue;
            uint8_t& a = out[(static_cast<size_t>(ty) * w + tx) * 4 + 3];
            // Rendered lines can be taller than the line step, so the larger alpha wins and an
            // empty row of one line does not erase glyphs of the line above.
            a = std::max(a, row[x * 4 + 3]);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

}  // namespace

Font* Font::get(const std::string& name, int size) {
    auto key = std::make_pair(name, size);
    auto it = fonts().find(key);
    if (it != fonts().end()) return it->second.get();
    if (missingFonts().count(key)) return nullptr;
    std::string path = Files::get().resolve(name);
    // The font library is started by the first request that needs it. If that fails, this name and
    // size count as missing until clearCache().
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("asset: cannot start the font library: %s", TTF_GetError());
        missingFonts().insert(key);
        return nullptr;
    }
    TTF_Font* ttf = path.empty() || size <= 0 ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (!ttf) {
        bool first = reportedFonts().insert(name).second;
        if (first && path.empty())
            log("asset: missing font '%s'", name.c_str());
        else if (first)
            log("asset: cannot open font '%s' at size %d: %s", name.c_str(), size, TTF_GetError());
        missingFonts().insert(key);
        return nullptr;
    }
    // Widths are sums of advances, so the rendered lines must not kern either.
    TTF_SetFontKerning(ttf, 0);
    std::unique_ptr<Font> font(new Font());
    font->ttf_ = ttf;
    font->size_ = size;
    return (fonts()[key] = std::move(font)).get();
}

Font::~Font() {
    // The cache is a static and can outlive the font library, whose fonts must not be closed once
    // it has shut down.
    if (ttf_ && TTF_WasInit()) TTF_CloseFont(static_cast<TTF_Font*>(ttf_));
}

float Font::lineHeight() const {
    TTF_Font* f = static_cast<TTF_Font*>(ttf_);
    int skip = TTF_FontLineSkip(f);
    return static_cast<float>(skip > 0 ? skip : TTF_FontHeight(f));
}

float Font::textWidth(const std::string& utf8) const {
    TTF_Font* f = static_cast<TTF_Font*>(ttf_);
    int total = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = nextCodePoint(utf8, i);
        int advance = 0;
        if (TTF_GlyphMetrics32(f, cp, nullptr, nullptr, nullptr, nullptr, &advance) == 0) total += advance;
    }
    return static_cast<float>(total);
}

std::vector<std::string> Font::wrap(const std::string& text, float width) const {
    std::vector<std::string> lines;
    size_t pos = 0;
    // Explicit line breaks always break.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string current;
        for (const std::string& word : splitWords(text.substr(pos, nl - pos))) {
            std::string candidate = current.empty() ? word : current + " " + word;
            // The first word of a line is taken whatever its width, so a word wider than the limit
            // gets a line to itself and is not split.
            if (current.empty() || textWidth(candidate) <= width) {
                current = candidate;
            } else {
                lines.push_back(current);
                current = word;
            }
        }
        // Blank lines inside the text are kept, but nothing is added after a final break: "a\n\nb"
        // gives "a", "" and "b", while "a\n" gives just "a".
        if (!current.empty() || nl < text.size()) lines.push_back(current);
        pos = nl + 1;
    }
    return lines;
}

RefPtr<Texture> Font::render(const std::vector<std::string>& lines, float width) const {
    TTF_Font* f = static_cast<TTF_Font*>(ttf_);
    float widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, textWidth(line));
    // A width of zero or less means the block fits its widest line.
    int w = static_cast<int>(std::ceil(width > 0 ? width : widest));
    int lh = static_cast<int>(lineHeight());
    int h = lh * static_cast<int>(lines.size());
    // Transparent white, so filtering at glyph edges never darkens them.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        name += (i ? "\n" : "") + lines[i];
        // An empty line has nothing to draw but still takes up its height, because the row comes
        // from the index i.
        if (lines[i].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // Centres the line: 60 pixels in a block of 100 start at x = 20.
        blit(s, (w - s->w) / 2, static_cast<int>(i) * lh, w, h, pixels);
        SDL_FreeSurface(s);
    }
    RefPtr<Texture> texture = adopt(new Texture());
    texture->name = name;
    texture->setPixels(w, h, std::move(pixels));
    texture->opaque = false;
    return texture;
}

void Font::clearCache() {
    fonts().clear();
    missingFonts().clear();
    reportedFonts().clear();
}

}  // namespace engine
