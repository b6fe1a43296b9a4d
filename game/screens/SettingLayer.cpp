/*
 * Shows two volume sliders and turns knob positions into volumes for the audio service. On
 * loading, the current volumes place the knobs and a hit rectangle is laid round each. A touch
 * that begins in a rectangle grabs its knob, moves then shift knob, lit image and rectangle
 * together and set the volume at once, and the end of the touch lets go. Arrow keys replay that
 * same sequence as a made-up touch, so both inputs share one path.
 */
#include "game/screens/SettingLayer.h"

#include <algorithm>
#include <cmath>

#include "game/shell/GameScene.h"

static const gamescreens::Listed<SettingLayer> listed(60);

SettingLayer* SettingLayer::create() {
    SettingLayer* layer = engine::make<SettingLayer>();
    layer->initLayer();
    return layer;
}

void SettingLayer::initLayer() { loadMainHelpScreen(); }

void SettingLayer::loadMainHelpScreen() {
    engine::Director& director = engine::Director::get();
    engine::Size win = director.winSize();
    yOffset = GameScene::tallWindowOffset();

    background = engine::Sprite::create("settings_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, 0);

    setBackKeyEnabled(true);
    setTouchEnabled(true);

    auto* backButton = engine::ImageButton::fromFrames("back_btn.png", "back_ro.png",
                                                       engine::handler(this, &SettingLayer::onBack));
    auto* backMenu = engine::Menu::create(backButton);
    backMenu->setPosition(78, 69 + yOffset);
    addChild(backMenu, 0, 113);

    engine::AudioService& audio = director.audio();
    // The inverse of CalculateSoundValue: volume 0.5 gives 330 * 0.5 + 70 = 235, and full volume
    // puts the knob on 400, an end that dragging cannot reach.
    int musicX = (int)(kTrackLength * audio.backgroundMusicVolume() + kTrackLeft);
    int effectsX = (int)(kTrackLength * audio.effectsVolume() + kTrackLeft);
    float musicY = kMusicKnobY + yOffset;
    float effectsY = kEffectsKnobY + yOffset;

    musicKnob = engine::Sprite::create("settings_btn.png");
    musicKnob->setPosition(musicX, musicY);
    addChild(musicKnob, 5);
    effectsKnob = engine::Sprite::create("settings_btn.png");
    effectsKnob->setPosition(effectsX, effectsY);
    addChild(effectsKnob, 5);

    musicKnobLit = engine::Sprite::create("settings_btn_ro.png");
    // The lit image starts hidden on the same spot and one layer higher; touchesMoved must move
    // both, or the highlight would part from its knob.
    musicKnobLit->setPosition(musicKnob->getPosition());
    musicKnobLit->setVisible(false);
    addChild(musicKnobLit, 6);
    effectsKnobLit = engine::Sprite::create("settings_btn_ro.png");
    effectsKnobLit->setPosition(effectsKnob->getPosition());
    effectsKnobLit->setVisible(false);
    addChild(effectsKnobLit, 6);

    // keyPressed acts only while one of these two sprites holds the focus.
    musicKnob->setFocusable(true);
    effectsKnob->setFocusable(true);
    setKeysEnabled(true);

    engine::Size knob = musicKnob->getContentSize();
    float w = knob.width, h = knob.height;
    // Rectangles are centred on the knobs. For a knob 40 wide at x 235, the music rectangle starts
    // at 235 - 20 - 5 = 210 and is 50 wide, the effects one starts at 215 and is 40 wide.
    musicHitRect[0] = (int)(musicX - w / 2 - kMusicMargin);
    musicHitRect[1] = (int)(musicY - h / 2 - kMusicMargin);
    musicHitRect[2] = (int)(w + 2 * kMusicMargin);
    musicHitRect[3] = (int)(h + 2 * kMusicMargin);
    effectsHitRect[0] = (int)(effectsX - w / 2);
    effectsHitRect[1] = (int)(effectsY - h / 2);
    effectsHitRect[2] = (int)w;
    effectsHitRect[3] = (int)h;
}

bool SettingLayer::isPointInRect(int px, int py, int rx, int ry, int rw, int rh) {
    return rx < px && px < rx + rw && ry < py && py < ry + rh;
}

float SettingLayer::CalculateSoundValue(int x) {
    // Integer division drops the fraction: x 235 gives 16500 / 330 = 50, so 0.50, and x 104 gives
    // 3400 / 330 = 10, so 0.10.
    int v = (x - 70) * 100 / 330;
    engine::log("newSoundValue : %f", (double)v);
    return v / 100.0f;
}

void SettingLayer::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Vec2 p = touches.front()->getLocation();
    int x = (int)p.x, y = (int)p.y;
    const int* m = musicHitRect;
    const int* e = effectsHitRect;
    if (isPointInRect(x, y, m[0], m[1], m[2], m[3])) {
        musicGrabbed = true;
        musicKnobLit->setVisible(true);
    } else if (isPointInRect(x, y, e[0], e[1], e[2], e[3])) {
        effectsGrabbed = true;
        effectsKnobLit->setVisible(true);
    } else {
        musicGrabbed = effectsGrabbed = false;
        musicKnobLit->setVisible(false);
        effectsKnobLit->setVisible(false);
    }
}

void SettingLayer::touchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    float x = touches.front()->getLocation().x;
    // Past either end the knob stays at its last position on the track.
    if (!(kTrackLeft < x && x < kTrackRight)) return;
    // Both knobs use the same image, so the music knob's width serves for the effects rectangle
    // too.
    float w = musicKnob->getContentSize().width;
    engine::AudioService& audio = engine::Director::get().audio();
    if (musicGrabbed) {
        musicKnob->setPosition(x, musicKnob->getPositionY());
        musicKnobLit->setPosition(x, musicKnobLit->getPositionY());
        // Only the left edge changes, as knobs slide sideways. Without this the next touch would
        // have to hit the knob's old place.
        musicHitRect[0] = (int)(x - w / 2 - kMusicMargin);
        audio.setBackgroundMusicVolume(CalculateSoundValue((int)x));
    }
    if (effectsGrabbed) {
        effectsKnob->setPosition(x, effectsKnob->getPositionY());
        effectsKnobLit->setPosition(x, effectsKnobLit->getPositionY());
        effectsHitRect[0] = (int)(x - w / 2);
        audio.setEffectsVolume(CalculateSoundValue((int)x));
        // Each step of the effects knob clicks at the new volume.
        GameScene::sharedScene()->playButtonSound();
    }
}

// Nothing to commit here: the volume was already set on each move.
void SettingLayer::touchesEnded(const std::vector<engine::Touch*>& touches) {
    musicGrabbed = effectsGrabbed = false;
    musicKnobLit->setVisible(false);
    effectsKnobLit->setVisible(false);
}

void SettingLayer::backKeyPressed() { onBack(nullptr); }

bool SettingLayer::keyPressed(engine::Key key) {
    if (key != engine::Key::Left && key != engine::Key::Right) return false;
    engine::InputDispatcher& input = engine::Director::get().input();
    engine::Node* focused = input.focus().focused();
    if (focused != musicKnob && focused != effectsKnob) return false;
    // The ends themselves do not take a knob, the nearest whole points do.
    engine::Vec2 from = focused->getPosition();
    float step = key == engine::Key::Left ? -kKeyStep : kKeyStep;
    // From 400, Left goes to 367 and volume 0.90; Right from 367 would reach 400 and is held at
    // 399. From 80, Left would reach 47 and is held at 71.
    float to = std::clamp(std::trunc(from.x) + step, kTrackLeft + 1, kTrackRight - 1);
    // The order matters: Began at the knob's centre grabs it, Moved has no effect on a knob that
    // is not grabbed, and Ended releases it and hides the highlight.
    input.keyTouchNow(engine::TouchPhase::Began, from);
    input.keyTouchNow(engine::TouchPhase::Moved, {to, from.y});
    input.keyTouchNow(engine::TouchPhase::Ended, {to, from.y});
    return true;
}

// The sender is not used, which lets the back key pass null. After the layer leaves its parent no
// member is touched; the menu is added through the shared scene.
void SettingLayer::onBack(engine::Ref* sender) {
    GameScene::sharedScene()->playButtonSound();
    removeAllChildren(true);
    removeFromParent(true);
    GameScene::sharedScene()->addMenuLayer(nullptr);
}
