/*
 * Lays text out in lines at 1x and draws it as one textured quad. A change of text runs layout,
 * which splits and wraps the lines, sets the content size and marks the texture stale. draw
 * renders the texture again only when it is stale or the density has changed, then centres it in
 * the content box. The create functions set font, size and box before the text, because layout
 * reads them.
 */
#include <algorithm>
#include "engine/asset/asset.h"
#include "engine/scene/scene.h"

namespace engine {

void appendQuad(DrawList& out, const Texture* tex, const Affine& toWorld, float x0, float y0, float x1,
                float y1, const float uv[4][2], int opacity, Color3B color);

namespace {
// Keeps empty lines: "a\n\nb" gives "a", "" and "b", and empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}
}  // namespace

Label* Label::create(const std::string& text, const std::string& font, float size) {
    Label* l = make<Label>();
    l->font_ = font;
    l->size_ = size;
    l->setString(text);
    return l;
}

Label* Label::create(const std::string& text, const std::string& font, float size, Size box) {
    Label* l = make<Label>();
    l->font_ = font;
    l->size_ = size;
    l->box_ = box;
    l->boxed_ = true;
    l->setString(text);
    return l;
}

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

void Label::setString(const std::string& text) {
    // With no lines yet, as on a new label or after its font was not found, the same text is laid
    // out again.
    if (text == text_ && !lines_.empty()) return;
    text_ = text;
    layout();
}

void Label::layout() {
    dirty_ = true;
    lines_.clear();
    Font* font = Font::get(font_, static_cast<int>(size_));
    if (!font) {
        setContentSize({});
        return;
    }
    float width = 0;
    for (const std::string& para : splitLines(text_)) {
        if (boxed_ && box_.width > 0) {
            std::vector<std::string> wrapped = font->wrap(para, box_.width);
            // A paragraph that wraps to nothing still takes up one line of height.
            if (wrapped.empty()) wrapped.push_back("");
            lines_.insert(lines_.end(), wrapped.begin(), wrapped.end());
        } else {
            lines_.push_back(para);
        }
    }
    for (const std::string& line : lines_) width = std::max(width, font->textWidth(line));
    float height = font->lineHeight() * static_cast<float>(lines_.size());
    if (boxed_) {
        // Each side of the box counts by itself: a 200 x 0 box wraps at 200 and takes its height
        // from the lines.
        if (box_.width > 0) width = box_.width;
        if (box_.height > 0) height = box_.height;
    }
    setContentSize({width, height});
}

void Label::draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) {
    Font* font = Font::get(font_, static_cast<int>(size_));
    if (!font || lines_.empty()) return;
    // Text is rendered at the pack's density, measured at 1x.
    float density = TextureCache::get().density();
    if (dirty_ || density != renderedDensity_) {
        // The scaled size is cut to a whole number: 15 at density 1.5 asks for 22. If that font is
        // missing, the 1x font is used and the texture marked as density 1.
        Font* dense = density == 1 ? font : Font::get(font_, static_cast<int>(size_ * density));
        rendered_ = (dense ? dense : font)->render(lines_, getContentSize().width * (dense ? density : 1));
        if (rendered_) rendered_->density = dense ? density : 1;
        // Stores the density asked for, even after falling back to 1x, so the next draw does not
        // render again.
        renderedDensity_ = density;
        dirty_ = false;
    }
    const Texture* tex = rendered_.get();
    if (!tex || tex->width <= 0 || tex->height <= 0) return;
    float w = tex->pointWidth(), h = tex->pointHeight();
    Size box = getContentSize();
    float x0 = (box.width - w) / 2, y0 = (box.height - h) / 2;
    // v runs from 1 to 0 because texture rows go down while points go up.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    appendQuad(out, tex, toWorld, x0, y0, x0 + w, y0 + h, uv, opacity, color);
}

}  // namespace engine
