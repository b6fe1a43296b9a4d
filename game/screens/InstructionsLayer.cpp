/*
 * Shows three help pages one at a time over a fixed background. All pages are created up front and
 * pageIndex picks the visible one; the arrow handlers move the index by one step, refresh the
 * pages through showPage and hide the arrow that would lead past either end.
 */
#include "game/screens/InstructionsLayer.h"

#include "game/shell/GameScene.h"

namespace {

engine::Sprite* pageAt(const char* frame, float x, float y, bool visible) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
    s->setPosition(x, y);
    s->setVisible(visible);
    return s;
}

}  // namespace

static const gamescreens::Listed<InstructionsLayer> listed(100);

InstructionsLayer* InstructionsLayer::create() {
    InstructionsLayer* layer = engine::make<InstructionsLayer>();
    layer->initLayer();
    return layer;
}

void InstructionsLayer::initLayer() {
    yOffset = GameScene::tallWindowOffset();
    setBackKeyEnabled(true);
    // Needs yOffset, which is set above, for the back button. It also comes before the pages
    // because the background shares their z of 0 and must be added first to lie beneath them.
    loadMainHelpScreen();

    pages[0] = pageAt("screen1_inst.png", 223, yOffset + 257.5f, true);
    addChild(pages[0], 0);
    pages[2] = pageAt("screen3_inst.png", 229, yOffset + 295.5f, false);
    addChild(pages[2], 0);
    pages[1] = pageAt("screen2_inst.png", 227.5f, yOffset + 259.5f, false);
    addChild(pages[1], 0);

    leftArrow = engine::Menu::create(engine::ImageButton::fromFrames(
        "arrow1_btn.png", "arrow1_ro.png", engine::handler(this, &InstructionsLayer::onLeft)));
    leftArrow->setPosition(21, yOffset + 298);
    leftArrow->setVisible(false);
    addChild(leftArrow);
    rightArrow = engine::Menu::create(engine::ImageButton::fromFrames(
        "arrow2_btn.png", "arrow2_ro.png", engine::handler(this, &InstructionsLayer::onRight)));
    rightArrow->setPosition(448, yOffset + 298);
    addChild(rightArrow);

    pageIndex = 0;
}

void InstructionsLayer::loadMainHelpScreen() {
    engine::Size win = engine::Director::get().winSize();
    background = engine::Sprite::create("screen_inst_y01.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);

    auto* back = engine::ImageButton::fromFrames("back_btn.png", "back_ro.png",
                                                 engine::handler(this, &InstructionsLayer::onBack));
    auto* backMenu = engine::Menu::create(back);
    backMenu->setPosition(78, yOffset + 69);
    addChild(backMenu, 0, 113);
}

void InstructionsLayer::showPage() {
    // Dereferences all three pages, so it may run only after initLayer has filled the array.
    for (int i = 0; i < 3; ++i) pages[i]->setVisible(i == pageIndex);
}

void InstructionsLayer::onRight(engine::Ref* sender) {
    engine::log("counter left%d", pageIndex);
    // Keeps the index within the array even if a press arrives on the last page.
    if (pageIndex >= 2) return;
    GameScene::sharedScene()->playButtonSound();
    ++pageIndex;
    showPage();
    leftArrow->setVisible(true);
    // From page 0 the index becomes 1 and the right arrow stays; from 1 it becomes 2 and the arrow
    // goes.
    rightArrow->setVisible(pageIndex == 1);
}

void InstructionsLayer::onLeft(engine::Ref* sender) {
    engine::log("counter right%d", pageIndex);
    if (pageIndex <= 0) return;
    GameScene::sharedScene()->playButtonSound();
    --pageIndex;
    showPage();
    rightArrow->setVisible(true);
    // Mirrors onRight: going from 2 to 1 keeps the left arrow, going from 1 to 0 hides it.
    leftArrow->setVisible(pageIndex == 1);
}

void InstructionsLayer::backKeyPressed() { onBack(nullptr); }

void InstructionsLayer::onBack(engine::Ref* sender) {
    GameScene::sharedScene()->playButtonSound();
    removeFromParent(true);
    GameScene::sharedScene()->addMenuLayer(nullptr);
}
