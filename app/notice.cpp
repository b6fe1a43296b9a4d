/*
 * Draws a line of text on a dark band over the frame and fades it out. show() sets the text and
 * the seconds left, advance() counts them down to zero, and append() turns what is left into an
 * opacity and adds the quads to the caller's list. Until the first show() there is no label, and
 * append() adds nothing.
 */
#include "app/notice.h"

#include <algorithm>
#include "engine/core/ref.h"

namespace app {

namespace {
constexpr double kFade = 0.5;   // seconds
}

ScreenNotice::ScreenNotice() {
    // One white pixel, so the vertex colours in append() alone decide the band's colour.
    band_ = engine::RefPtr<engine::Texture>(engine::make<engine::Texture>());
    band_->setPixels(1, 1, {255, 255, 255, 255});
}

void ScreenNotice::show(const std::string& text, double seconds) {
    text_ = text;
    left_ = seconds;
    if (!label_) label_ = engine::RefPtr<engine::Label>(engine::Label::create(text, "tahomabd.ttf", 20));
    else label_->setString(text);
}

void ScreenNotice::advance(double realSeconds) { left_ = std::max(0.0, left_ - realSeconds); }

void ScreenNotice::append(engine::DrawList& list, engine::Size design) const {
    if (!active() || !label_) return;
    // Full until kFade seconds remain: with 0.25 s left, 255 * 0.5 gives 127.
    int opacity = int(255 * std::min(1.0, left_ / kFade));
    engine::Size text = label_->getContentSize();
    float cx = design.width / 2, cy = 48;
    float x0 = cx - text.width / 2 - 16, x1 = cx + text.width / 2 + 16;
    float y0 = cy - text.height / 2 - 6, y1 = cy + text.height / 2 + 6;
    engine::DrawQuad band;
    band.texture = band_.get();
    // The band peaks at alpha 220, so it stays slightly see-through; at opacity 127 it is 109.
    uint8_t a = uint8_t(opacity * 220 / 255);
    band.v[0] = {x0, y0, 0, 1, 20, 10, 40, a};
    band.v[1] = {x1, y0, 1, 1, 20, 10, 40, a};
    band.v[2] = {x1, y1, 1, 0, 20, 10, 40, a};
    band.v[3] = {x0, y1, 0, 0, 20, 10, 40, a};
    band.blend = true;
    list.push_back(band);
    label_->setPosition({cx, cy});
    label_->visit(list, engine::Affine{}, opacity, engine::Color3B{255, 255, 255});
}

}  // namespace app
