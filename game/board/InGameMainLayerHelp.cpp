// Help before the board (the instruction pages or a hint picture) and the
// controls of a running round (pause button, back key, score plate).
#include "game/board/InGameMainLayer.h"

#include <cstdio>

#include "game/screens/PauseLayer.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

// Every piece of the instruction screen carries a tag in 500..510, which
// loadGridforPlay removes as a range.
enum InstructionTag {
    kTagBackdrop = 500,
    kTagPage1 = 501,
    // The tag numbers do not follow the page order: the third page has 503 and the second 504.
    kTagPage3 = 503,
    kTagPage2 = 504,
    kTagLeftArrow = 505,
    kTagRightArrow = 506,
    kTagSkip = 507,
    kTagStart = 509,
};
// One above the backdrop's z of 500, so pages and buttons are drawn over it. It is a drawing
// order, unrelated to the equal tag number.
constexpr int kInstructionZ = 501;

// These lie outside 500..510, so the range removal does not reach them and unloadToolTipHelp has
// to take both pieces away itself.
constexpr int kTagHintBackdrop = 600;
constexpr int kTagHintPicture = 601;

engine::Vec2 windowCentre() {
    engine::Size win = engine::Director::get().winSize();
    return {win.width / 2, win.height / 2};
}

engine::Sprite* framePage(const char* frame, float yOffset) {
    engine::Sprite* page = engine::Sprite::createWithSpriteFrameName(frame);
    page->setPosition(240, 330 + yOffset);
    return page;
}

// Freezes the round under a new pause screen.
void openPauseScreen(InGameMainLayer* layer) {
    // The flags guard the ways in: pauseShown and inputEnabled stop callPause, and the cleared
    // roundInProgress stops backKeyPressed, so a second pause screen cannot be stacked on the
    // first.
    GameScene* game = GameScene::sharedScene();
    MySingleton::sharedGameManager()->inputEnabled = false;
    game->addChild(PauseLayer::create());
    game->pauseShown = true;
    game->roundInProgress = false;
    // The director and the layer are paused separately. The layer's own pause holds countDown and
    // its actions, so both have to be undone before the round goes on.
    engine::Director::get().pause();
    layer->pauseSchedulerAndActions();
}

}  // namespace

// ---- Instruction screen ----

void InGameMainLayer::loadInstrctonScreen() {
    instructionBackdrop = engine::Sprite::create("howtoplay_popup.png");
    instructionBackdrop->setPosition(windowCentre());
    addChild(instructionBackdrop, 500, kTagBackdrop);

    instructionPage1 = framePage("screen1_inst.png", yOffset);
    addChild(instructionPage1, kInstructionZ, kTagPage1);
    instructionPage3 = framePage("screen3_inst.png", yOffset);
    // All pages are built at once and the later ones hidden; turning a page only switches
    // visibility.
    instructionPage3->setVisible(false);
    addChild(instructionPage3, kInstructionZ, kTagPage3);
    instructionPage2 = framePage("screen2_inst.png", yOffset);
    instructionPage2->setVisible(false);
    addChild(instructionPage2, kInstructionZ, kTagPage2);

    leftArrowMenu = engine::Menu::create(engine::ImageButton::fromFrames(
        "arrow1_btn.png", "arrow1_ro.png", engine::handler(this, &InGameMainLayer::onLeft)));
    leftArrowMenu->setPosition(40, 400 + yOffset);
    // There is nothing before the first page, so the left arrow starts hidden.
    leftArrowMenu->setVisible(false);
    addChild(leftArrowMenu, kInstructionZ, kTagLeftArrow);

    rightArrowMenu = engine::Menu::create(engine::ImageButton::fromFrames(
        "arrow2_btn.png", "arrow2_ro.png", engine::handler(this, &InGameMainLayer::onRight)));
    rightArrowMenu->setPosition(435, 400 + yOffset);
    addChild(rightArrowMenu, kInstructionZ, kTagRightArrow);

    // Skipping leads to the same round setup as the start button and is offered on every page.
    skipMenu = engine::Menu::create(engine::ImageButton::fromFiles(
        "skip_btn.png", "skip_ro.png", engine::handler(this, &InGameMainLayer::loadGridforPlay)));
    skipMenu->setPosition(240, 108.5f + yOffset);
    addChild(skipMenu, kInstructionZ, kTagSkip);

    // Null means that the last page has not been reached yet. onRight creates the button on that
    // condition and onLeft tests it before hiding, so a pointer from an earlier showing must not
    // remain.
    startMenu = nullptr;
    instructionPage = 0;
}

namespace {

// The pieces go when the round setup removes the tag range; the arrows then
// have nothing left to turn.
bool instructionsShown(const InGameMainLayer* layer) {
    // Tests for presence, not visibility: on the last page the right arrow is hidden but still a
    // child, so turning back keeps working.
    return layer->getChildByTag(kTagRightArrow) != nullptr;
}

}  // namespace

void InGameMainLayer::onRight(engine::Ref* sender) {
    // The presence test comes first because the page pointers below are usable only while the
    // pieces exist. The index stays within 0..2, and a tap at the end makes no sound.
    if (!instructionsShown(this) || instructionPage >= 2) return;
    GameScene::sharedScene()->playButtonSound();
    instructionPage += 1;
    // instructionPage counts from zero, so index 1 shows instructionPage2 and index 2 shows
    // instructionPage3.
    if (instructionPage == 1) {
        instructionPage1->setVisible(false);
        instructionPage3->setVisible(false);
        instructionPage2->setVisible(true);
        leftArrowMenu->setVisible(true);
        rightArrowMenu->setVisible(true);
    } else {
        instructionPage1->setVisible(false);
        instructionPage2->setVisible(false);
        instructionPage3->setVisible(true);
        leftArrowMenu->setVisible(true);
        rightArrowMenu->setVisible(false);
        // One start button for the screen's life, shown on the last page
        // only: a second copy would outlive the tag range removal and restart
        // the round when tapped.
        if (!startMenu) {
            startMenu = engine::Menu::create(engine::ImageButton::fromFrames(
                "arrow2_btn.png", "arrow2_ro.png",
                engine::handler(this, &InGameMainLayer::loadGridforPlay)));
            // Same place and picture as the right arrow just hidden, so tapping on in one spot
            // leads through the pages and into the round.
            startMenu->setPosition(435, 400 + yOffset);
            addChild(startMenu, kInstructionZ, kTagStart);
        }
        startMenu->setVisible(true);
    }
}

void InGameMainLayer::onLeft(engine::Ref* sender) {
    // Mirrors onRight, with the lower end of the range as its limit.
    if (!instructionsShown(this) || instructionPage <= 0) return;
    GameScene::sharedScene()->playButtonSound();
    instructionPage -= 1;
    if (instructionPage == 0) {
        instructionPage3->setVisible(false);
        instructionPage2->setVisible(false);
        instructionPage1->setVisible(true);
        leftArrowMenu->setVisible(false);
        rightArrowMenu->setVisible(true);
    } else {
        instructionPage1->setVisible(false);
        instructionPage3->setVisible(false);
        instructionPage2->setVisible(true);
        leftArrowMenu->setVisible(true);
        rightArrowMenu->setVisible(true);
    }
    // Turning back always leaves the last page, and the right arrow is visible again in the same
    // spot, so the start button must go. It may still be null if the last page was never opened.
    if (startMenu) startMenu->setVisible(false);
}

// ---- Round hint ----

void InGameMainLayer::loadToolTipHelp() {
    GameScene* game = GameScene::sharedScene();
    instructionBackdrop = engine::Sprite::create("blackBGStore.png");
    instructionBackdrop->setPosition(windowCentre());
    addChild(instructionBackdrop, 500, kTagHintBackdrop);

    hintPicture = engine::Sprite::create(game->nextHintPicture());
    hintPicture->setPosition(windowCentre());
    addChild(hintPicture, 500, kTagHintPicture);

    // Both pieces wait 2.5 seconds and fade for 0.5, but only the picture's sequence ends in the
    // callback, so the round setup is started once.
    hintPicture->runAction(engine::Sequence::create(
        {engine::DelayTime::create(2.5f), engine::FadeOut::create(0.5f),
         engine::CallFunc::create(this, &InGameMainLayer::unloadToolTipHelp)}));
    instructionBackdrop->runAction(
        engine::Sequence::create({engine::DelayTime::create(2.5f), engine::FadeOut::create(0.5f)}));
}

void InGameMainLayer::unloadToolTipHelp() {
    removeChildByTag(kTagHintPicture, true);
    removeChildByTag(kTagHintBackdrop, true);
    // instructionBackdrop is shared with the instruction screen, so neither pointer may be left
    // naming a removed sprite.
    hintPicture = nullptr;
    instructionBackdrop = nullptr;
    GameScene* game = GameScene::sharedScene();
    game->hintIndex += 1;
    // The index runs through 0..8 and wraps, so after hint 8 the next round begins again with hint
    // 0. It advances only once a hint has been shown to its end.
    if (game->hintIndex > 8) game->hintIndex = 0;
    // The hint closes by itself, so there is no button to pass as sender.
    loadGridforPlay(nullptr);
}

// ---- Controls of a running round ----

void InGameMainLayer::callPause(engine::Ref* sender) {
    GameScene* game = GameScene::sharedScene();
    // Once the time is up the button stays dead, even if a resume has set
    // inputEnabled again.
    if (game->pauseShown || !MySingleton::sharedGameManager()->inputEnabled || roundOver) return;
    openPauseScreen(this);
}

void InGameMainLayer::callSoundToggle(engine::Ref* sender) {}

void InGameMainLayer::backKeyPressed() {
    MySingleton* round = MySingleton::sharedGameManager();
    // No separate test of pauseShown is needed, since openPauseScreen clears roundInProgress. The
    // overlay flag is set before opening, so a repeated key press stops here.
    if (round->backOverlayOpen || !GameScene::sharedScene()->roundInProgress) return;
    round->backOverlayOpen = true;
    openPauseScreen(this);
}
