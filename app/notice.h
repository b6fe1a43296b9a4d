// A short line of text over the game at the bottom of the window ("screenshot
// saved"), drawn by the window on top of the scene for a couple of seconds,
// then faded out. Not part of the scene: the game never sees it.
#pragma once
#include <string>
#include "engine/engine.h"

namespace app {

class ScreenNotice {
public:
    ScreenNotice();
    // Shows `text` for `seconds` of real time (the last half second fading).
    void show(const std::string& text, double seconds = 2.0);
    // Real time passing; the notice ends by itself.
    void advance(double realSeconds);
    bool active() const { return left_ > 0; }
    const std::string& text() const { return text_; }
    // Appends its quads (a dark band and the text) over a frame's list.
    void append(engine::DrawList& list, engine::Size design) const;

private:
    std::string text_;
    double left_ = 0;
    engine::RefPtr<engine::Label> label_;
    engine::RefPtr<engine::Texture> band_;
};

}  // namespace app
