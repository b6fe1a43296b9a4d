/*
 * Plays the credits as a timed roll of sprites and returns to the menu on the back button or back
 * key. CreditDisplay runs every second and uses creditCounter to choose the next picture, which
 * startPicture builds, animates and counts. After the last picture, delayed calls to
 * CreditResetDis take over the counting and wrap it round to the first.
 */
#include "game/screens/AboutLayer.h"

#include <cstdio>

#include "game/shell/GameScene.h"

static const gamescreens::Listed<AboutLayer> listed(110);

AboutLayer* AboutLayer::create() {
    AboutLayer* layer = engine::make<AboutLayer>();
    layer->initLayer();
    return layer;
}

void AboutLayer::initLayer() {
    creditCounter = 1;
    // Set before loadAboutLayer, which places the back button with it.
    yOffset = GameScene::tallWindowOffset();
    setBackKeyEnabled(true);
    loadAboutLayer();
}

void AboutLayer::loadAboutLayer() {
    engine::Size win = engine::Director::get().winSize();
    background = engine::Sprite::create("credits_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, 0);

    auto* back = engine::ImageButton::fromFrames("back_btn.png", "back_ro.png",
                                                 engine::handler(this, &AboutLayer::onBack));
    auto* backMenu = engine::Menu::create(back);
    backMenu->setPosition(78, yOffset + 69);
    addChild(backMenu, 0, 113);

    schedule(&AboutLayer::CreditDisplay, 1.0f);
}

// Pictures 1 to 15 rise 405 points while fading in and out; 16 and 17 hold
// still. A faded picture stays, transparent, until the screen closes.
void AboutLayer::startPicture(int number, float y, bool rises, bool tall) {
    char name[64];
    // Frame numbers have two digits: 9 gives credits_09.png and 10 gives credits_10.png.
    std::snprintf(name, sizeof name, number < 10 ? "credits/credits_0%d.png" : "credits/credits_%d.png",
                  number);
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(name);
    picture->setPosition(240, yOffset + y);
    if (tall) picture->setScaleY(1.3f);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setOpacity(0);

    engine::Action* motion;
    if (rises) {
        // Three legs of two seconds each. The picture is opaque after 1 s, starts to fade at 4 s
        // and is transparent at 5 s, while the last leg moves on until 6 s. At 67.5 points a
        // second, that is also the distance between pictures started one second apart.
        engine::Vec2 rise(0, 135);
        motion = engine::Sequence::create(
            {engine::Spawn::create({engine::MoveBy::create(2, rise), engine::FadeIn::create(1)}),
             engine::MoveBy::create(2, rise),
             engine::Spawn::create({engine::MoveBy::create(2, rise), engine::FadeOut::create(1)})});
    } else {
        // The same three phases without movement: the fade out starts at 4 s and ends at 5 s.
        motion = engine::Sequence::create(
            {engine::Spawn::create({engine::DelayTime::create(2), engine::FadeIn::create(1)}),
             engine::DelayTime::create(2),
             engine::Spawn::create({engine::DelayTime::create(1), engine::FadeOut::create(1)})});
    }
    picture->runAction(motion);
    addChild(picture, 0);
    lastCredit = picture;
    ++creditCounter;
}

void AboutLayer::CreditDisplay(float dt) {
    if (creditCounter <= 15) {
        startPicture(creditCounter, 140, true, true);
        engine::log("counter credit%d", creditCounter);
    } else if (creditCounter == 16) {
        startPicture(16, 160, false, true);
    } else if (creditCounter == 17) {
        startPicture(17, 275, false, false);
    } else if (creditCounter == 18) {
        // Every second spent at 18 starts another wait; the waits carry the
        // counter through 19 and 20 back to 1.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(3), engine::CallFunc::create(this, &AboutLayer::CreditResetDis)}));
    }
}

// Waits begun on three successive ticks at 18 end a second apart and take the counter to 19, to
// 20, and then past kLastStep to 1. Ticks at 19 and 20 start nothing, as CreditDisplay has no
// branch for them.
void AboutLayer::CreditResetDis() {
    ++creditCounter;
    if (creditCounter > kLastStep) creditCounter = 1;
}

void AboutLayer::backKeyPressed() { onBack(nullptr); }

void AboutLayer::onBack(engine::Ref* sender) {
    GameScene::sharedScene()->playButtonSound();
    // This may release the layer, so what follows uses the shared scene and no member.
    removeFromParent(true);
    GameScene::sharedScene()->addMenuLayer(nullptr);
}
