/*
 * Builds the main menu and leads from it into a round, a sub-screen or the store. initLayer resets
 * the flags, lays out buttons and counters, and starts two one-second schedules: tick for the
 * countdown to the next life, addFogAnim for fog and blinking. A press on play runs playEffect, a
 * second later effectEnd, then onPlay, which picks a popup or startRound by the lives left.
 * Sub-screens and the store become children of the menu itself, with subScreenOpen set so that its
 * buttons refuse presses. menuBusy and quitPopupOpen sit in MySingleton, shared with the other
 * screens.
 */
#include "game/screens/MenuLayer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/bridge/HostLinks.h"
#include "game/bridge/HostBridge.h"
#include "game/screens/AboutLayer.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/InstructionsLayer.h"
#include "game/screens/InventoryLayer.h"
#include "game/screens/PopupFamily.h"
#include "game/screens/ScreenText.h"
#include "game/screens/SettingLayer.h"
#include "game/screens/backBuutonCallLayer.h"
#include "game/screens/m9Animation.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

using screens::formatInt;
using screens::makeLabel;

const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kBlack(0, 0, 0);
const char* kTwitterText = "I Love playing Gloamhollow. Beat my scores! Play Today! Its Free!";

// Countdown digits carry tags 20..31.
const int kFirstDigitTag = 20, kLastDigitTag = 31, kPaddingTag = 30, kTrailingZeroTag = 31;
const int kMeterBgTag = 111, kMeterFullTag = 112, kColonTag = 999;

GameScene* game() { return GameScene::sharedScene(); }
MySingleton* roundState() { return MySingleton::sharedGameManager(); }



}  // namespace

static const gamescreens::Listed<MenuLayer> listed(20);

MenuLayer* MenuLayer::create() {
    MenuLayer* m = engine::make<MenuLayer>();
    m->initLayer();
    return m;
}

void MenuLayer::initLayer() {
    subScreenOpen = false;
    fogTicks = 0;
    yOffset = 0;
    setBackKeyEnabled(true);
    engine::Size win = engine::Director::get().winSize();
    yOffset = GameScene::tallWindowOffset();
    // A menu built while a round was still frozen must not stay frozen.
    engine::Director::get().resume();

    if (game()->soundOn) {
        engine::AudioService& audio = engine::Director::get().audio();
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic("Sounds/MATCH 3 MENU MUSIC OPT 1 WITHOUT WOLF.mp3", true);
    }
    removeAllChildren(true);
    engine::log("sound on");
    game()->readGameData();
    game()->writeGameData();

    // These flags may still be set from the screen before. roundInProgress would keep DrawTime
    // from drawing, quitPopupOpen and menuBusy would make isIdle refuse the buttons, and
    // backOverlayOpen would make backKeyPressed return at once.
    game()->roundInProgress = false;
    roundState()->quitPopupOpen = false;
    roundState()->backOverlayOpen = false;
    roundState()->menuBusy = false;
    popupOpen = false;

    // Frames are looked up by name in the cache, so the sheets go in before addCounters asks for
    // eye2.png.
    loadSheet("menu.png", "menu.plist", 5);
    loadSheet("Star_Effect.png", "Star_Effect.plist", 6);
    loadSheet("dust.png", "dust.plist", 7);

    engine::Sprite* bg = engine::Sprite::create("BG.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, -1);
    engine::Sprite* title = engine::Sprite::create("menu_namechange_bg.png");
    title->setPosition(win.width / 2, win.height / 2);
    addChild(title, 1);

    addFofAnim(200);
    schedule(&MenuLayer::addFogAnim, 1.0f);
    addButtons();
    addCounters();
    // Must come before addLives, which unschedules tick again when lives are infinite.
    schedule(&MenuLayer::tick, 1.0f);
    addLives();
    addChild(makeLabel(formatInt("%d", game()->global_CurrentLevel), 17, kYellow, 247.65f,
                       224.9f + yOffset),
             10);
    game()->decodeAhead(GameScene::Next::MenuScreens);
}

void MenuLayer::loadSheet(const char* image, const char* plist, int tag) {
    addChild(engine::SpriteBatch::create(image, 100), 0, tag);
    engine::SpriteFrameCache::get().addSpriteFramesWithFile(plist);
}

void MenuLayer::addButtons() {
    struct Row {
        const char *normal, *pressed;
        float x, y;
        void (MenuLayer::*fn)(engine::Ref*);
    };
    const Row rows[] = {
        {"play_btn.png", "play_ro.png", 250, 413, &MenuLayer::playEffect},
        {"settings_btn_y01.png", "settings_btn_roy02.png", 344, 322, &MenuLayer::onSettings},
        {"inst_btn.png", "inst_ro.png", 147, 319, &MenuLayer::onHelp},
        {"credits_btn.png", "credits_ro.png", 311, 148, &MenuLayer::onAbout},
        {"inventory_btn.png", "inventory_ro.png", 186, 148, &MenuLayer::onInventory},
        {"Fb_btn.png", "Fb_ro.png", 29, 73, &MenuLayer::onFacebook},
        {"twt_btn.png", "twt_ro.png", 115, 61, &MenuLayer::onTwitter},
        {"shop_btn.png", "shop_ro.png", 439, 55, &MenuLayer::onInAppPurchase},
        {"coinsPlus.png", "coinsPlus.png", 74, 693, &MenuLayer::onInAppPurchase},
        {"starPlus.png", "starPlus.png", 247, 693, nullptr},
        {"life.png", "life.png", 417, 691, &MenuLayer::onInAppPurchaseFromLife},
    };
    for (const Row& r : rows) {
        // A row without a function, such as starPlus.png, keeps this empty handler.
        engine::MenuHandler h;
        if (r.fn) h = engine::handler(this, r.fn);
        popups::addButton(this, engine::ImageButton::fromFrames(r.normal, r.pressed, h), r.x,
                          r.y + yOffset, 2);
    }
}

void MenuLayer::addCounters() {
    const float eyes[3][3] = {{62.95f, 267.95f, 0}, {42.45f, 122, 0}, {425.05f, 116.4f, 30}};
    for (int i = 0; i < 3; i++) {
        engine::Sprite* eye = engine::Sprite::createWithSpriteFrameName("eye2.png");
        eye->setPosition(eyes[i][0], eyes[i][1] + yOffset);
        eye->setRotation(eyes[i][2]);
        addChild(eye, 2);
        eyeSprites[i] = eye;
    }
    addChild(makeLabel(formatInt("%d", game()->global_GoldBricks), 17, kYellow, 89.4f,
                       692.75f + yOffset),
             11);
    coinsLabel = makeLabel(formatInt("%d", game()->global_TotalCoins), 17, kYellow, 259.4f,
                           692.75f + yOffset);
    addChild(coinsLabel, 12);
}

void MenuLayer::addFullMeter(int z, int tag) {
    engine::Sprite* full = engine::Sprite::create("LIFE_meter_Full.png");
    full->setPosition(417.5f, 657 + yOffset);
    full->setScale(0.8f);
    addChild(full, z, tag);
}

// Shows one of three states: infinite lives, a full meter at 10 or more, or the empty meter with a
// countdown. The last two both get the hidden colon, which tick later shows or removes.
void MenuLayer::addLives() {
    if (game()->global_InfiniteLife) {
        // An 8 turned by 90 degrees reads as the infinity sign.
        engine::Label* infinite = makeLabel("8", 17, kYellow, 427.5f, 692.75f + yOffset);
        infinite->setRotation(90);
        addChild(infinite, 11);
        addFullMeter(51, -1);
        // tick looks only at global_Life and would still draw digits or a second meter here.
        unschedule(&MenuLayer::tick);
        return;
    }
    engine::Label* lives =
        makeLabel(formatInt("x %d", game()->global_Life), 17, kYellow, 429.8f, 692.75f + yOffset);
    addChild(lives, 11);
    game()->livesLabel = lives;
    if (game()->global_Life >= 10) {
        addFullMeter(45, kMeterFullTag);
    } else {
        engine::Sprite* meter = engine::Sprite::create("LIFE_meter_bg.png");
        meter->setPosition(417.5f, 657 + yOffset);
        addChild(meter, 1, kMeterBgTag);
    }
    engine::Label* colon = makeLabel(":", 15, kBlack, 437.5f, 657 + yOffset);
    colon->setVisible(false);
    addChild(colon, 1, kColonTag);
    colonLabel = colon;
}

// Runs once a second. If the recalculation brings the lives to 10, the countdown is still drawn
// this once; the next call takes the full branch, which tidies up and stops the schedule.
void MenuLayer::tick(float) {
    GameScene* g = game();
    if (g->global_Life < 10) {
        if (subScreenOpen) return;
        g->CalculateLivesAccordingToStoredTime();
        // A life takes 180 seconds, and the rest runs from 180 down to 1: 0 elapsed gives 180,
        // shown as 03:00, and 400 gives 400 % 180 = 40, so 140, shown as 02:20.
        int left = 180 - static_cast<int>(g->elapsedSinceStart % 180);
        DrawTime(left / 60, 2, 407, 657);
        if (colonLabel && !colonLabel->isVisible()) {
            colonLabel->setVisible(true);
            colonLabel->setPosition(427.5f, 657 + yOffset);
        }
        DrawTime(left % 60, 2, 437, 657);
        return;
    }
    engine::log("Life FULL");
    // Several digits can share a tag (03:00 has two zeros tagged 30): remove them all.
    popups::removeTagged(this, kFirstDigitTag, kLastDigitTag);
    removeChildByTag(kMeterBgTag, true);
    removeChildByTag(kColonTag, true);
    addFullMeter(51, kMeterFullTag);
    unschedule(&MenuLayer::tick);
}

// Draws value from x to the right, or nothing while a round is in progress or when value exceeds
// 60. tick passes at most 3 minutes and 59 seconds.
void MenuLayer::DrawTime(int value, int digits, int x, int y) {
    if (game()->roundInProgress || value > 60) return;
    char own[16];
    std::snprintf(own, sizeof own, "%d", value);
    int len = static_cast<int>(std::strlen(own));

    struct Glyph {
        int digit, tag;
    };
    std::vector<Glyph> glyphs;
    // Padding zeros get tag 30, a zero after the first digit 31, other digits 20 plus their value.
    // So 3 becomes 0 and 3 with tags 30 and 23, and 20 becomes 2 and 0 with tags 22 and 31.
    for (int i = len; i < digits; i++) glyphs.push_back({0, kPaddingTag});
    for (int i = 0; i < len; i++) {
        int d = own[i] - '0';
        glyphs.push_back({d, (d == 0 && i > 0) ? kTrailingZeroTag : kFirstDigitTag + d});
    }

    for (const Glyph& g : glyphs) {
        // One label per position: drop whatever countdown digit sat here.
        std::vector<engine::Node*> old;
        // Matches are collected first and removed afterwards, because removing a child changes the
        // list being walked. The exact comparison works because labels are placed at whole-number
        // x values.
        for (engine::Node* child : getChildren()) {
            int tag = child->getTag();
            if (tag >= kFirstDigitTag && tag <= kLastDigitTag &&
                child->getPositionX() == static_cast<float>(x))
                old.push_back(child);
        }
        for (engine::Node* child : old) removeChild(child, true);

        char text[8];
        if (g.digit == 7)
            std::snprintf(text, sizeof text, "% d", g.digit);
        else
            std::snprintf(text, sizeof text, "%d", g.digit);
        engine::Label* l = makeLabel(text, 15, kBlack, x, y + yOffset);
        addChild(l, 50, g.tag);
        x = static_cast<int>(x + l->getContentSize().width + 1);
    }
}

void MenuLayer::addFog(float y, float toY, float seconds) {
    float fx = static_cast<float>(engine::lrand48() % 300 + 10);
    engine::Sprite* fog = engine::Sprite::create("fog.png");
    fog->setPosition(fx, y);
    addChild(fog, 0);
    fog->runAction(engine::MoveTo::create(seconds, engine::Vec2(fx, toY)));
}

void MenuLayer::addFofAnim(int y) { addFog(y + yOffset, 580, 25); }

void MenuLayer::addFogAnim(float) {
    // Counts its own calls: a cloud every seventh, and the three eyes every ninth, fifth and
    // seventh. At 35 a cloud starts and the second and third eye blink; the first waits until 36.
    fogTicks += 1;
    if (fogTicks % 7 == 0) addFog(yOffset - 240, 980, 20);
    const int every[3] = {9, 5, 7};
    for (int i = 0; i < 3; i++)
        if (fogTicks % every[i] == 0 && eyeSprites[i])
            eyeSprites[i]->runAction(engine::Blink::create(0.5f, 1));
}

bool MenuLayer::isIdle() const {
    MySingleton* r = MySingleton::sharedGameManager();
    return !subScreenOpen && !popupOpen && !r->menuBusy && !r->quitPopupOpen;
}

// addFogAnim does not check subScreenOpen and would go on adding clouds to the emptied layer;
// tick, with 10 lives or more, would add a meter to it.
void MenuLayer::stopSchedules() {
    unschedule(&MenuLayer::tick);
    unschedule(&MenuLayer::addFogAnim);
}

// Plays the dust for one second before the way into the round is chosen. menuBusy is set at the
// start, so a second press, or another button guarded by isIdle, is refused in the meantime.
void MenuLayer::playEffect(engine::Ref*) {
    if (subScreenOpen || popupOpen) return;
    engine::log("animation of pixydust working fine %d %d", roundState()->menuBusy,
                roundState()->quitPopupOpen);
    if (roundState()->menuBusy || roundState()->quitPopupOpen) return;
    roundState()->menuBusy = true;
    game()->decodeAhead(GameScene::Next::Round);
    if (game()->soundOn)
        engine::Director::get().audio().playEffect("Sounds/MATCH 3 BEGNING FX OPT 2.mp3");
    game()->playButtonSound();
    m9Animation* dust = m9Animation::create();
    dust->createAnimation("Pdust_", 24, 0.05f, 1);
    dust->setPosition(308.25f, 546.4f + yOffset);
    addChild(dust, 105);
    dust->setVisible(true);
    dustAnimation = dust;
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(1.0f), engine::CallFunc::create(this, &MenuLayer::effectEnd)}));
}

void MenuLayer::effectEnd() {
    if (m9Animation* dust = dustAnimation.get()) removeChild(dust, true);
    dustAnimation.reset();
    onPlay(nullptr);
    // onPlay refuses while the quit confirmation is up; the menu must not stay busy then.
    roundState()->menuBusy = false;
}

void MenuLayer::onPlay(engine::Ref*) {
    // The back key is not blocked by menuBusy, so the quit confirmation can open during the dust
    // second; the state is therefore checked again here.
    if (subScreenOpen || popupOpen || roundState()->quitPopupOpen) return;
    unschedule(&MenuLayer::addFogAnim);
    roundState()->menuBusy = true;
    roundState()->playFromMenu = true;
    CallFlurryLogJni("Game Started");
    engine::log("on play...");
    roundState()->inputEnabled = true;
    loadSheet("In_Game.png", "In_Game.plist", 1);

    // With no lives the life-over popup comes, with 1 or 2 the warning, and from 3 on the power-up
    // popup if a power-up is unlocked, otherwise the round itself. With 2 lives no power-ups are
    // offered, even unlocked ones.
    int lives = popups::livesForPlay();
    if (lives <= 0) {
        game()->global_Life = 0;
        showLifeOverPopup();
    } else if (lives <= 2) {
        showLifeLessPopup();
    } else if (popups::anyUnlocked()) {
        showPurchasePowerPopup();
    } else {
        startRound();
    }
    // After startRound the layer is already empty, so these last lines use only the shared objects
    // and none of the menu's own fields.
    game()->writeGameData();
    roundState()->roundScore = 0;
    roundState()->menuBusy = false;
}

void MenuLayer::startRound() {
    game()->writeGameData();
    engine::log("game launch throgh onPlay");
    roundState()->inputEnabled = true;
    stopAllActions();
    unscheduleAllSelectors();
    removeAllChildren(true);
    game()->addGameLayer(nullptr);
}

// The sub-screen buttons share this order: check isIdle, stop the schedules, set subScreenOpen,
// then hang the new screen in the emptied menu. The menu layer stays as its parent, and initLayer
// clears the flag.
void MenuLayer::onSettings(engine::Ref*) {
    if (!isIdle()) return;
    game()->playButtonSound();
    stopSchedules();
    subScreenOpen = true;
    removeAllChildren(true);
    addChild(SettingLayer::create());
}

void MenuLayer::onHelp(engine::Ref*) {
    if (!isIdle()) return;
    game()->playButtonSound();
    stopSchedules();
    subScreenOpen = true;
    removeAllChildren(true);
    addChild(InstructionsLayer::create());
}

void MenuLayer::onAbout(engine::Ref*) {
    if (!isIdle()) return;
    CallFlurryLogJni("Credits Clicked");
    game()->playButtonSound();
    stopSchedules();
    subScreenOpen = true;
    removeAllChildren(true);
    addChild(AboutLayer::create());
}

void MenuLayer::onInventory(engine::Ref*) {
    if (!isIdle()) return;
    CallFlurryLogJni("Inventory Clicked");
    stopSchedules();
    subScreenOpen = true;
    removeAllChildren(true);
    addChild(InventoryLayer::create());
}

void MenuLayer::onInAppPurchase(engine::Ref*) {
    if (!isIdle()) return;
    CallFlurryLogJni("Store Clicked");
    game()->playButtonSound();
    stopSchedules();
    subScreenOpen = true;
    // The menu's children stay underneath here; 500 lies above the menu's own buttons and labels,
    // and subScreenOpen keeps the covered buttons from acting.
    addChild(InappPurchaseLayer::create(), 500);
}

void MenuLayer::onInAppPurchaseFromLife(engine::Ref*) {
    if (!isIdle()) return;
    CallFlurryLogJni("Life Clicked");
    game()->playButtonSound();
    stopSchedules();
    subScreenOpen = true;
    game()->storeFromLives = true;
    removeAllChildren(true);
    addChild(InappPurchaseLayer::create(), 100);
}

void MenuLayer::onFacebook(engine::Ref*) {
    if (!isIdle()) return;
    unschedule(&MenuLayer::addFogAnim);
    game()->playButtonSound();
    CallFlurryLogJni("Facebook");
    openURL2JNI(hostLink("facebook").c_str());
}

void MenuLayer::onTwitter(engine::Ref*) {
    if (!isIdle()) return;
    unschedule(&MenuLayer::addFogAnim);
    game()->playButtonSound();
    CallFlurryLogJni("Twitter");
    CallPostOnTwitterJni(kTwitterText);
}

// backOverlayOpen keeps a second press from stacking another overlay; quitPopupOpen makes isIdle
// and onPlay refuse while it is up.
void MenuLayer::backKeyPressed() {
    if (roundState()->backOverlayOpen) return;
    roundState()->backOverlayOpen = true;
    roundState()->quitPopupOpen = true;
    addChild(backBuutonCallLayer::create(), 100);
}

// The popups before a round.

void MenuLayer::showLifeLessPopup() {
    popupOpen = true;
    // With the back key off, the quit confirmation cannot open on top of the popup; onClosePopUp
    // and onPlayFromPopUp turn it on again.
    setBackKeyEnabled(false);
    popups::addLifeLessPopup(this, yOffset,
                             {engine::handler(this, &MenuLayer::onInAppPurchaseFromPopUpLife),
                              engine::handler(this, &MenuLayer::onPlayFromPopUp),
                              engine::handler(this, &MenuLayer::onClosePopUp)});
}

void MenuLayer::showLifeOverPopup() {
    popupOpen = true;
    setBackKeyEnabled(false);
    // The middle handler, which starts the round from the life warning, is empty here because
    // there is no life to play with.
    popups::addLifeOverPopup(this, yOffset, popups::kMenu,
                             {engine::handler(this, &MenuLayer::onInAppPurchaseFromPopUpLife), {},
                              engine::handler(this, &MenuLayer::onClosePopUp)});
}

void MenuLayer::showPurchasePowerPopup() {
    popupOpen = true;
    // Keeps tick from redrawing digits behind the popup. The popup gets handlers for use and play
    // only, none for closing.
    unschedule(&MenuLayer::tick);
    setBackKeyEnabled(false);
    popupCoinsLabel = popups::addPowerPopup(this, yOffset, popups::kMenu,
                                            engine::handler(this, &MenuLayer::onUsePowerUps),
                                            engine::handler(this, &MenuLayer::onPlayFromPopUp),
                                            useButtons);
}

void MenuLayer::onUsePowerUps(engine::Ref* sender) {
    int n = popups::senderTag(sender);
    if (m9Animation* anim =
            popups::takePowerUp(this, n, yOffset, popups::kMenu, popupCoinsLabel.get()))
        powerAnimation = anim;
}

// The life warning uses this too, and so goes straight into the round without offering power-ups.
void MenuLayer::onPlayFromPopUp(engine::Ref*) {
    popupOpen = false;
    setBackKeyEnabled(true);
    game()->writeGameData();
    roundState()->inputEnabled = true;
    stopAllActions();
    unscheduleAllSelectors();
    removeAllChildren(true);
    game()->addGameLayer(nullptr);
}

void MenuLayer::onClosePopUp(engine::Ref*) {
    popupOpen = false;
    roundState()->inputEnabled = true;
    setBackKeyEnabled(true);
    // The first tag of each group shows whether that popup is up; then its whole range is removed.
    if (getChildByTag(200)) popups::removeTagged(this, 200, 205);
    if (getChildByTag(300)) popups::removeTagged(this, 300, 304);
}

void MenuLayer::onInAppPurchaseFromPopUpLife(engine::Ref* sender) {
    // Has to be cleared first: onInAppPurchaseFromLife checks isIdle and would ignore the press
    // while popupOpen is set.
    popupOpen = false;
    onInAppPurchaseFromLife(sender);
}

void MenuLayer::popupsShown(std::set<std::string>& out) const { popups::popupsShown(this, out); }
