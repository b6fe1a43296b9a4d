/*
 * Builds a store screen with two tabs and exchanges gold bricks for lives. The flag bricksTabShown
 * drives the tabs: each show method returns at once when its tab is already up, otherwise it flips
 * the flag, clears the other tab's tag range and adds its own elements. Purchases go through buy,
 * which tells the offers apart by the pressed button's tag, changes the counters on the shared
 * GameScene and has them written. Success messages carry tags outside both ranges, so they outlast
 * a tab switch and are removed by their own end callback.
 */
#include "game/screens/InappPurchaseLayer.h"

#include "game/bridge/HostBridge.h"
#include "game/shell/GameScene.h"

namespace {

// The name must be that of a sprite frame, while fileAt takes an image file. Both kinds end in
// .png here, so the name alone does not tell which helper fits.
engine::Sprite* frameAt(const char* frame, float x, float y) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
    s->setPosition(x, y);
    return s;
}

engine::Sprite* fileAt(const char* file, float x, float y) {
    engine::Sprite* s = engine::Sprite::create(file);
    s->setPosition(x, y);
    return s;
}

}  // namespace

static const gamescreens::Listed<InappPurchaseLayer> listed(90);

InappPurchaseLayer* InappPurchaseLayer::create() {
    InappPurchaseLayer* layer = engine::make<InappPurchaseLayer>();
    layer->initLayer();
    return layer;
}

void InappPurchaseLayer::initLayer() {
    engine::Size win = engine::Director::get().winSize();
    yOffset = GameScene::tallWindowOffset();
    setBackKeyEnabled(true);

    background = fileAt("blackBGStore.png", win.width / 2, win.height / 2);
    addChild(background);

    // Both tab buttons keep one picture throughout. The drawings that tell which tab is open are
    // laid over them at z 2 by the show methods, at the same positions.
    auto* bricksTab = engine::ImageButton::fromFrames(
        "brick_tab_active.png", "brick_tab_active.png",
        engine::handler(this, &InappPurchaseLayer::showBricksWindow));
    auto* bricksMenu = engine::Menu::create(bricksTab);
    bricksMenu->setPosition(128.7f, yOffset + 658.9f);
    addChild(bricksMenu, 1);
    auto* livesTab = engine::ImageButton::fromFrames(
        "life_tab_inactive.png", "life_tab_inactive.png",
        engine::handler(this, &InappPurchaseLayer::showLifeWindow));
    auto* livesMenu = engine::Menu::create(livesTab);
    livesMenu->setPosition(282.55f, yOffset + 658.9f);
    addChild(livesMenu, 1);

    // A lives button opened us: start on the lives tab, and only this once.
    GameScene* game = GameScene::sharedScene();
    if (game->storeFromLives) {
        game->storeFromLives = false;
        // showLifeWindow returns early while bricksTabShown is false, its starting value, so the
        // flag is raised first although no bricks tab was built. The lookup of tag 100 then finds
        // no child and nothing is removed.
        bricksTabShown = true;
        showLifeWindow(nullptr);
    } else {
        showBricksWindow(nullptr);
    }

    auto* backButton = engine::ImageButton::fromFrames(
        "back_btn.png", "back_ro.png", engine::handler(this, &InappPurchaseLayer::onBack));
    auto* backMenu = engine::Menu::create(backButton);
    backMenu->setPosition(78, yOffset + 69);
    addChild(backMenu, 100, kBackTag);
}

void InappPurchaseLayer::removeTags(int first, int last) {
    // Both ends are included. The ranges have gaps, for instance the bricks tab uses only 100, 109
    // and 110, so some of these calls name a tag that no child carries.
    for (int tag = first; tag <= last; ++tag) removeChildByTag(tag, true);
}

void InappPurchaseLayer::showBricksWindow(engine::Ref* sender) {
    engine::log("inside showBricksWindow ");
    if (bricksTabShown) return;
    bricksTabShown = true;
    // Tag 200 is the lives panel, and its presence stands for the whole tab. On the first showing
    // there is none and the removal is skipped.
    if (getChildByTag(kLivesFirst)) removeTags(kLivesFirst, kLivesLast);
    addChild(frameAt("brick_tab_active.png", 128.7f, yOffset + 658.9f), 2, 109);
    addChild(frameAt("life_tab_inactive.png", 282.55f, yOffset + 658.9f), 2, 110);
    addChild(fileAt("shop_bg.png", 235.55f, yOffset + 387.4f), 2, 100);
}

void InappPurchaseLayer::showLifeWindow(engine::Ref* sender) {
    engine::log("inside showLifeWindow ");
    if (!bricksTabShown) return;
    bricksTabShown = false;
    if (getChildByTag(kBricksFirst)) removeTags(kBricksFirst, kBricksLast);
    addChild(frameAt("brick_tab_inactive.png", 128.7f, yOffset + 658.9f), 2, 205);
    addChild(frameAt("life_tab_active.png", 282.55f, yOffset + 658.9f), 2, 206);
    addChild(fileAt("shop_bg.png", 235.55f, yOffset + 387.4f), 2, 200);
    addChild(fileAt("pack1_life.png", 240, yOffset + 503), 2, 201);
    addChild(frameAt("pack2_life.png", 240, yOffset + 271.8f), 2, 202);

    auto* tenLives = engine::ImageButton::fromFrames("buy_btn.png", "buy_btn_ro.png",
                                                     engine::handler(this, &InappPurchaseLayer::buy));
    tenLives->setTag(kTenLives);
    auto* tenMenu = engine::Menu::create(tenLives);
    tenMenu->setPosition(240, yOffset + 437);
    addChild(tenMenu, 2, 203);

    // Once infinite lives are owned the offer is left out of each rebuilt tab, and buy takes the
    // button away at the moment of purchase, so the 100 bricks are not charged twice.
    if (!GameScene::sharedScene()->global_InfiniteLife) {
        auto* infinite = engine::ImageButton::fromFrames(
            "buy_btn.png", "buy_btn_ro.png", engine::handler(this, &InappPurchaseLayer::buy));
        infinite->setTag(kInfiniteLives);
        auto* infiniteMenu = engine::Menu::create(infinite);
        infiniteMenu->setPosition(240, yOffset + 206.15f);
        addChild(infiniteMenu, 2, 204);
    }
}

// The label is not removed here: done runs after the three seconds of blinking and must remove the
// child with this same tag, or the text would stay on screen.
void InappPurchaseLayer::showMessage(const char* text, float y, int tag,
                                     void (InappPurchaseLayer::*done)()) {
    auto* message = engine::Label::create(text, "tahomabd.ttf", 17);
    message->setColor(engine::Color3B(255, 255, 0));
    message->setPosition(240.65f, yOffset + y);
    addChild(message, 999, tag);
    message->runAction(engine::Sequence::create(
        {engine::Blink::create(3.0f, 9), engine::CallFunc::create(this, done)}));
}

void InappPurchaseLayer::buy(engine::Ref* sender) {
    GameScene* game = GameScene::sharedScene();
    game->readGameData();
    auto* item = dynamic_cast<engine::Node*>(sender);
    int tag = item ? item->getTag() : -1;

    if (tag == kTenLives) {
        // The exact price is enough: with 7 bricks the test 7 < 5 fails and 2 are left, so the
        // next press ends on the bricks tab. That path returns before any counter changes or is
        // written.
        if (game->global_GoldBricks < kTenLivesPrice) {
            showBricksWindow(nullptr);
            return;
        }
        // No cap here: bought lives may go past the 10 that regeneration stops at.
        game->global_Life += 10;
        game->global_GoldBricks -= kTenLivesPrice;
        showMessage("10 lives added successfully", 398.85f, kLivesMessageTag,
                    &InappPurchaseLayer::effectEnd);
        CallFlurryLogJni("10 life added");
        game->writeGameData();
    } else if (tag == kInfiniteLives) {
        if (game->global_GoldBricks < kInfiniteLivesPrice) {
            showBricksWindow(nullptr);
            return;
        }
        game->global_InfiniteLife = true;
        game->global_GoldBricks -= kInfiniteLivesPrice;
        showMessage("Infinite lives added successfully", 168.85f, kInfiniteMessageTag,
                    &InappPurchaseLayer::effectEndInfinite);
        CallFlurryLogJni("Infinite life added");
        removeChildByTag(204, true);
        game->writeGameData();
    }
}

// Two quick exchanges leave two messages with one tag: each end removes the
// first, which is the older one.
void InappPurchaseLayer::effectEnd() { removeChildByTag(kLivesMessageTag, true); }

void InappPurchaseLayer::effectEndInfinite() { removeChildByTag(kInfiniteMessageTag, true); }

void InappPurchaseLayer::backKeyPressed() { onBack(nullptr); }

void InappPurchaseLayer::onBack(engine::Ref* sender) {
    GameScene::sharedScene()->playButtonSound();
    // The calls after the removal go through the GameScene singleton and touch no member, so it
    // does not matter whether this layer outlives its removal.
    removeFromParent(true);
    GameScene::sharedScene()->addMenuLayer(nullptr);
}
