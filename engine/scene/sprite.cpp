/*
 * Gives a sprite its picture and turns it into one textured quad per draw. Loading an image or a
 * frame fills the same record (texture, region, turned flag, offset, quad size), and draw() reads
 * only that, so it need not know where the picture came from. A failed load returns before it
 * touches the record.
 */
#include "engine/asset/asset.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
uint8_t mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }
}  // namespace

// Appends one quad of a texture region, local corners (x0, y0)-(x1, y1).
void appendQuad(DrawList& out, const Texture* tex, const Affine& toWorld, float x0, float y0, float x1,
                float y1, const float uv[4][2], int opacity, Color3B color) {
    DrawQuad q;
    q.texture = tex;
    // Counter-clockwise from the bottom-left; uv has to list its points in the same order.
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const uint8_t a = static_cast<uint8_t>(opacity);
    for (int i = 0; i < 4; ++i) {
        Vec2 p = toWorld.apply(corners[i]);
        q.v[i] = {p.x, p.y, uv[i][0], uv[i][1], color.r, color.g, color.b, a};
    }
    // Blending is skipped only when nothing can show through: an opaque texture at opacity 255. At
    // 254 the quad blends.
    q.blend = !(tex->opaque && opacity == 255);
    out.push_back(q);
    (void)mul;
}

Sprite* Sprite::create() { return make<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = make<Sprite>();
    s->initWithFile(file);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frame) {
    Sprite* s = make<Sprite>();
    s->initWithSpriteFrameName(frame);
    return s;
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

bool Sprite::initWithFile(const std::string& file) {
    Texture* tex = TextureCache::get().image(file);
    if (!tex) return false;
    texture_ = RefPtr<Texture>(tex);
    rect_ = Rect(0, 0, tex->pointWidth(), tex->pointHeight());
    rotated_ = false;
    offset_ = {};
    quadSize_ = rect_.size;
    setContentSize(rect_.size);
    image_ = file;
    frame_.clear();
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    const SpriteFrame* f = SpriteFrameCache::get().frame(name);
    if (!f) return false;
    setDisplayFrame(f);
    image_.clear();
    return true;
}

void Sprite::setDisplayFrame(const SpriteFrame* f) {
    if (!f) return;
    texture_ = f->texture;
    rect_ = f->rect;
    rotated_ = f->rotated;
    quadSize_ = f->rect.size;
    Size full = f->originalSize;
    // Where the trimmed quad sits in the full box: centred, then shifted. A 60x40 quad in a 100x80
    // frame with offset (5, -3) starts at (20 + 5, 20 - 3) = (25, 17).
    offset_ = {(full.width - quadSize_.width) / 2 + f->offset.x, (full.height - quadSize_.height) / 2 + f->offset.y};
    setContentSize(full);
    frame_ = f->name;
}

void Sprite::draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) {
    const Texture* tex = texture_.get();
    if (!tex || tex->width <= 0 || tex->height <= 0 || quadSize_.width <= 0 || quadSize_.height <= 0) return;
    // Frames and sizes are in points; a 2x texture has twice the pixels.
    float tw = tex->pointWidth(), th = tex->pointHeight();
    float uv[4][2];
    if (!rotated_) {
        float u0 = rect_.minX() / tw, u1 = rect_.maxX() / tw;
        float v0 = rect_.minY() / th, v1 = rect_.maxY() / th;
        // Texture v runs down while local y runs up, so the bottom corners take v1, the larger
        // value.
        float q[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        std::copy(&q[0][0], &q[0][0] + 8, &uv[0][0]);
    } else {
        // Stored turned 90 degrees clockwise: the region is h wide and w tall.
        float u0 = rect_.minX() / tw, u1 = (rect_.minX() + rect_.size.height) / tw;
        float v0 = rect_.minY() / th, v1 = (rect_.minY() + rect_.size.width) / th;
        // The picture's bottom edge runs down the region's left side. A 30x20 frame at (100, 50)
        // fills x 100 to 120 and y 50 to 80.
        float q[4][2] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        std::copy(&q[0][0], &q[0][0] + 8, &uv[0][0]);
    }
    appendQuad(out, tex, toWorld, offset_.x, offset_.y, offset_.x + quadSize_.width, offset_.y + quadSize_.height,
               uv, opacity, color);
}

SpriteBatch* SpriteBatch::create(const std::string& image, int capacity) {
    SpriteBatch* b = make<SpriteBatch>();
    b->image_ = image;
    b->texture_ = RefPtr<Texture>(TextureCache::get().image(image));
    return b;
}

SpriteBatch::SpriteBatch() = default;

}  // namespace engine
