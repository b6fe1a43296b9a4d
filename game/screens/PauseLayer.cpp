/*
 * Shows the pause screen over a stopped round and settles how play goes on. Building it freezes
 * the whole node tree of InGameMainLayer; resumeRound tidies the board and thaws it, while the
 * menu button removes the round instead. Retry passes through a life warning or a power-up popup,
 * where one applies, before a new round is added. Button presses are gated by acceptsPresses, and
 * the flags shared with the other screens sit in GameScene and MySingleton.
 */
#include "game/screens/PauseLayer.h"

#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/PopupFamily.h"
#include "game/screens/m9Animation.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

const char* kInGameMusic = "Sounds/MATCH 3 IN-GAME MUSIC FASTER FNL.mp3";

GameScene* game() { return GameScene::sharedScene(); }
MySingleton* roundState() { return MySingleton::sharedGameManager(); }

// Walks the whole subtree, so tiles and captions stop along with the layer itself. A child added
// after the walk is not covered by it, and thawing resumes every node, even one that was paused
// for another reason.
void setFrozen(engine::Node* node, bool frozen) {
    if (frozen)
        node->pauseSchedulerAndActions();
    else
        node->resumeSchedulerAndActions();
    for (engine::Node* child : node->getChildren()) setFrozen(child, frozen);
}

}  // namespace

static const gamescreens::Listed<PauseLayer> listed(40);

PauseLayer* PauseLayer::create() {
    PauseLayer* p = engine::make<PauseLayer>();
    p->initLayer();
    return p;
}

void PauseLayer::initLayer() {
    subScreenOpen = false;
    setBackKeyEnabled(true);
    setKeysEnabled(true);
    engine::Size win = engine::Director::get().winSize();
    yOffset = GameScene::tallWindowOffset();
    // Whoever opened the screen, the round under it stops here: its clock,
    // its captions and its tiles wait until it is resumed or replaced, and
    // a gesture in progress is over.
    setRoundFrozen(true);
    if (InGameMainLayer* round = InGameMainLayer::sharedScene()) round->cutOffGesture();

    engine::Sprite* bg = engine::Sprite::create("gamepause_bg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    game()->decodeAhead(GameScene::Next::FromPause);
    engine::Sprite* eye = engine::Sprite::createWithSpriteFrameName("eye_blink_screen.png");
    eye->setPosition(240, 546.65f + yOffset);
    addChild(eye, 5);
    eyeSprite = eye;
    // The freeze above walks only the round's tree, and this layer is still unattached inside
    // create(), so its own delayed blink can run.
    runAction(engine::Sequence::create({engine::DelayTime::create(1.0f),
                                        engine::CallFunc::create(this, &PauseLayer::blinkEyeFunction)}));

    addSoundButton(124, 321);
    popups::addButton(this, engine::ImageButton::fromFrames("menu_btn.png", "menu_ro.png",
                                                            engine::handler(this, &PauseLayer::onMainMenu)),
                      115, 192 + yOffset, 0);
    popups::addButton(this, engine::ImageButton::fromFrames("replay_btn.png", "replay_ro.png",
                                                            engine::handler(this, &PauseLayer::onRetry)),
                      357, 188 + yOffset, 0);
    popups::addButton(this, engine::ImageButton::fromFrames("play2btn.png", "play2_ro.png",
                                                            engine::handler(this, &PauseLayer::onPlay)),
                      345, 324 + yOffset, 0);
}

// Picks the image from soundOn, so the flag must be set before the call; soundMenu keeps the
// button so that onSettings can take it away again.
void PauseLayer::addSoundButton(float x, float y) {
    engine::MenuHandler h = engine::handler(this, &PauseLayer::onSettings);
    engine::ImageButton* b =
        game()->soundOn ? engine::ImageButton::fromFrames("sound_btn.png", "sound_ro.png", h)
                        : engine::ImageButton::fromFrames("soundoff_btn.png", "soundoff_ro.png", h);
    soundMenu = popups::addButton(this, b, x, y + yOffset, 0);
}

void PauseLayer::blinkEyeFunction() {
    if (eyeSprite) eyeSprite->runAction(engine::Blink::create(3.0f, 9));
}

void PauseLayer::setRoundFrozen(bool frozen) {
    if (InGameMainLayer* layer = InGameMainLayer::sharedScene()) setFrozen(layer, frozen);
}

// The choices live in GameScene, not in the round, so they would otherwise outlast the round they
// were made for.
void PauseLayer::clearChoices() {
    GameScene* g = game();
    g->useTimerPower = g->useStarPower = g->useSplashPower = g->useSameTilePower = false;
}

void PauseLayer::resumeRound() {
    game()->playButtonSound();
    roundState()->inputEnabled = true;
    roundState()->backOverlayOpen = false;
    engine::Director::get().resume();
    if (InGameMainLayer* layer = InGameMainLayer::sharedScene()) {
        // The list is emptied right after its sprites are removed, so no pointer to a removed glow
        // stays in it. Null cells of the board hold no tile and are skipped.
        for (engine::Sprite* glow : layer->chainGlows) layer->removeChild(glow, true);
        layer->chainGlows.clear();
        for (int c = 0; c < InGameMainLayer::kColumns; c++)
            for (int r = 0; r < InGameMainLayer::kVisibleRows; r++)
                if (Box* tile = layer->board[c][r]) tile->setScale(1.0f);
    }
    game()->pauseShown = false;
    game()->roundInProgress = true;
    setRoundFrozen(false);
    // Insane mode and the pause may come again.
    game()->decodeAhead(GameScene::Next::InPlay);
    // Comes last, as removal from the parent may destroy this layer; no field may be used after
    // it.
    removeFromParent(true);
}

void PauseLayer::onPlay(engine::Ref*) {
    if (acceptsPresses()) resumeRound();
}

// The back key resumes as the button does, tile scales included, so a chain
// cut off by the pause leaves no enlarged tiles behind.
void PauseLayer::backKeyPressed() {
    if (acceptsPresses()) resumeRound();
}

// Returns false, leaving the key unhandled here, for keys other than Start and while presses are
// refused.
bool PauseLayer::keyPressed(engine::Key key) {
    if (key != engine::Key::Start || !acceptsPresses()) return false;
    backKeyPressed();
    return true;
}

void PauseLayer::onSettings(engine::Ref*) {
    if (!acceptsPresses()) return;
    GameScene* g = game();
    engine::AudioService& audio = engine::Director::get().audio();
    g->playButtonSound();
    removeChild(soundMenu, true);
    roundState()->backOverlayOpen = false;
    if (!g->soundOn) {
        g->soundOn = true;
        g->playButtonSound();
        audio.playBackgroundMusic(kInGameMusic, true);
    } else {
        g->soundOn = false;
        audio.stopBackgroundMusic();
        audio.stopAllEffects();
    }
    // Built after the flag has changed, so the button shows the new state, which is then written
    // with the rest of the data.
    addSoundButton(124.7f, 321.2f);
    g->writeGameData();
}

void PauseLayer::onMainMenu(engine::Ref*) {
    if (!acceptsPresses()) return;
    game()->playButtonSound();
    clearChoices();
    roundState()->backOverlayOpen = false;
    roundState()->inputEnabled = true;
    if (InGameMainLayer* layer = InGameMainLayer::sharedScene()) layer->removeFromParent(true);
    // From here on only shared objects are used, since this layer may be gone after its own
    // removal.
    removeFromParent(true);
    engine::Director::get().resume();
    game()->addMenuLayer(nullptr);
}

// The old round stays frozen and deaf (inputEnabled false, roundInProgress
// false) until a new round really starts: a popup or the store may come first.
void PauseLayer::onRetry(engine::Ref*) {
    if (!acceptsPresses()) return;
    game()->playButtonSound();
    game()->pauseShown = false;
    clearChoices();
    roundState()->backOverlayOpen = false;
    roundState()->roundScore = 0;
    engine::Director::get().resume();

    // With 1 or 2 lives the warning comes; with 3 or more the power-up popup if one is unlocked,
    // otherwise the new round. With none left the main menu takes over directly, without the
    // life-over popup that MenuLayer shows on play.
    int lives = popups::livesForPlay();
    if (lives > 0) {
        if (lives <= 2)
            showLifeLessPopup();
        else if (popups::anyUnlocked())
            showPurchasePowerPopup();
        else
            startNewRound();
        return;
    }
    removeAllChildren(true);
    roundState()->inputEnabled = true;
    game()->addMenuLayer(nullptr);
}

void PauseLayer::startNewRound() {
    removeAllChildren(true);
    roundState()->inputEnabled = true;
    game()->addGameLayer(nullptr);
}

// The popups of the retry button.

void PauseLayer::showLifeLessPopup() {
    popupOpen = true;
    popups::addLifeLessPopup(this, yOffset,
                             {engine::handler(this, &PauseLayer::onInAppPurchaseFromPopUpLife),
                              engine::handler(this, &PauseLayer::onPlayFromLifeLessPopUp),
                              engine::handler(this, &PauseLayer::onClosePopUp)});
}

void PauseLayer::showPurchasePowerPopup() {
    popupOpen = true;
    // The old round no longer counts as running, and the back key, which can resume it, is off
    // while the choice is made.
    game()->roundInProgress = false;
    setBackKeyEnabled(false);
    popupCoinsLabel = popups::addPowerPopup(this, yOffset, popups::kPause,
                                            engine::handler(this, &PauseLayer::onUsePowerUps),
                                            engine::handler(this, &PauseLayer::onPlayFromPopUp),
                                            useButtons);
}

void PauseLayer::onPlayFromLifeLessPopUp(engine::Ref* sender) {
    if (popups::anyUnlocked()) {
        // Closing comes first: onClosePopUp clears popupOpen and showPurchasePowerPopup sets it
        // again, so the other order would leave it false with a popup up. Unlike in the main menu,
        // power-ups are still offered after the warning.
        onClosePopUp(sender);
        showPurchasePowerPopup();
        return;
    }
    removeAllChildren(true);
    onPlayFromPopUp(sender);
}

void PauseLayer::onPlayFromPopUp(engine::Ref*) {
    popupOpen = false;
    game()->writeGameData();
    roundState()->inputEnabled = true;
    // Also drops the blink that initLayer delayed by a second, if it has not run yet.
    stopAllActions();
    unscheduleAllSelectors();
    removeAllChildren(true);
    game()->addGameLayer(nullptr);
}

void PauseLayer::onUsePowerUps(engine::Ref* sender) {
    int n = popups::senderTag(sender);
    if (m9Animation* anim =
            popups::takePowerUp(this, n, yOffset, popups::kPause, popupCoinsLabel.get()))
        powerAnimation = anim;
}

void PauseLayer::onClosePopUp(engine::Ref*) {
    popupOpen = false;
    // Only the life warning is given this handler, so its tags, 200 to 205, are the one range to
    // remove.
    if (getChildByTag(200)) popups::removeTagged(this, 200, 205);
}

// The store over the frozen round; its back button leads to a new main menu.
void PauseLayer::onInAppPurchaseFromPopUpLife(engine::Ref*) {
    popupOpen = false;
    game()->playButtonSound();
    subScreenOpen = true;
    // Set before create(), so the flag is in place while the store is being built.
    game()->storeFromLives = true;
    engine::Director::get().resume();
    removeAllChildren(true);
    addChild(InappPurchaseLayer::create(), 100);
}

void PauseLayer::popupsShown(std::set<std::string>& out) const { popups::popupsShown(this, out); }
