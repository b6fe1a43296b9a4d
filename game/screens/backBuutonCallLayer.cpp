#include "game/screens/backBuutonCallLayer.h"

#include "game/shell/MySingleton.h"

static const gamescreens::Listed<backBuutonCallLayer> listed(70);

backBuutonCallLayer* backBuutonCallLayer::create() {
    backBuutonCallLayer* layer = engine::make<backBuutonCallLayer>();
    layer->initLayer();
    return layer;
}

void backBuutonCallLayer::initLayer() { loadData(); }

void backBuutonCallLayer::loadData() {
    auto* popup = engine::Sprite::create("game-quit-popup.png");
    popup->setPosition(240, 430.25f);
    addChild(popup, 5);

    // The popup and its buttons keep their places in the tall window, but the
    // dimming is centred on the window, or a band at its top stays undimmed.
    auto* dimming = engine::Sprite::create("blackBGStore.png");
    engine::Size win = engine::Director::get().winSize();
    dimming->setPosition(win.width / 2, win.height / 2);
    addChild(dimming, 3);

    auto* yes = engine::ImageButton::fromFiles("yes-inactive.png", "yes-active.png",
                                               engine::handler(this, &backBuutonCallLayer::onYes));
    auto* yesMenu = engine::Menu::create(yes);
    yesMenu->setPosition(90, 297);
    addChild(yesMenu, 6, 113);

    auto* no = engine::ImageButton::fromFiles("no-inactive.png", "no-active.png",
                                              engine::handler(this, &backBuutonCallLayer::onNo));
    // Keys start on No: Escape then Enter must not end the game unasked.
    no->setFirstFocus(true);
    auto* noMenu = engine::Menu::create(no);
    noMenu->setPosition(395, 297);
    addChild(noMenu, 6, 113);
}

// The record is saved whenever it changes, so there is nothing to save here.
void backBuutonCallLayer::onYes(engine::Ref* sender) {
    removeAllChildren(true);
    engine::Director::get().end();
}

void backBuutonCallLayer::onNo(engine::Ref* sender) {
    MySingleton* state = MySingleton::sharedGameManager();
    state->backOverlayOpen = false;
    state->quitPopupOpen = false;
    removeFromParent(true);
}
