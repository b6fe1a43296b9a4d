// The settings screen: two volume sliders (music and sound effects) and a
// back button. The volumes go straight to the audio service and are not
// saved, so every launch starts from the service's defaults.
#pragma once
#include "game/shell/Screens.h"
#include <vector>
#include "engine/engine.h"

class SettingLayer : public engine::Layer, public GameScreen {
public:
    static SettingLayer* create();
    void initLayer();
    void loadMainHelpScreen();

    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;
    void backKeyPressed() override;
    // Left and right slide the knob that has the focus, through the touch
    // handlers above, a tenth of the track a press.
    bool keyPressed(engine::Key key) override;

    // Volume for a knob at x: whole percentages, 0.00 at 71 up to 0.99 at 399.
    float CalculateSoundValue(int x);
    // Strict on all four sides.
    bool isPointInRect(int px, int py, int rx, int ry, int rw, int rh);
    void onBack(engine::Ref* sender);

    engine::Sprite* background = nullptr;
    float yOffset = 0;                        // 27 on tall windows, else 0
    engine::Sprite* musicKnob = nullptr;
    engine::Sprite* effectsKnob = nullptr;
    engine::Sprite* musicKnobLit = nullptr;   // shown over a knob while it is held
    engine::Sprite* effectsKnobLit = nullptr;
    int musicHitRect[4] = {};                 // x, y, width, height
    int effectsHitRect[4] = {};
    bool musicGrabbed = false;
    bool effectsGrabbed = false;

    // The knob's x runs over this track; its ends are volume 0 and 1.
    static constexpr float kTrackLeft = 70, kTrackRight = 400, kTrackLength = 330;
    static constexpr float kMusicKnobY = 400, kEffectsKnobY = 230;
    static constexpr int kMusicMargin = 5;    // the music knob grabs this far outside its image
    static constexpr float kKeyStep = 33;     // points a key slides a knob
};
