// The help shown before a round (instruction pages, round hint) and the
// round's pause button and back key.
#include <cstdio>

#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/PauseLayer.h"
#include "tests/game/fixture.h"

namespace {

// Drives a whole game through the fixture and checks what the round layer shows before play and
// when it may be paused. The round layer is put up without the menu's play button:
// openInstructions sets playFromMenu first to get the help pages, while startRound leaves that
// flag alone and steps until play begins. Both load the round's sheet before addGameLayer and hand
// back the layer found through sharedScene. Taps go to screen coordinates, but handlers such as
// onLeft and callPause are also called directly, which reaches them even while their button is
// hidden.
const char* const kButtonSound = "Sounds/MATCH 3 BUTTON.mp3";

class HelpTest : public GameFixture {
protected:
    // The round's sheet, loaded by the menu's play button, which these tests
    // go around.
    static void loadRoundSheet() {
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist");
    }

    // A round layer showing the instruction pages (a first round from the menu).
    InGameMainLayer* openInstructions() {
        launchToMenu();
        loadRoundSheet();
        round()->playFromMenu = true;
        game()->addGameLayer(nullptr);
        step();
        InGameMainLayer* layer = InGameMainLayer::sharedScene();
        EXPECT_TRUE(layer && layer->getChildByTag(506)) << "no instruction screen";
        // Forgets the sounds made on the way here, so buttonSounds() counts just what the test
        // itself causes.
        audio().clearCalls();
        return layer;
    }

    InGameMainLayer* startRound() {
        launchToMenu();
        loadRoundSheet();
        game()->addGameLayer(nullptr);
        // The limit of 600 steps lets a round that never starts fail the check below instead of
        // hanging the test run.
        for (int i = 0; i < 600 && !game()->roundInProgress; ++i) step();
        EXPECT_TRUE(game()->roundInProgress) << "the round did not start";
        return InGameMainLayer::sharedScene();
    }

    int buttonSounds() {
        int n = 0;
        for (const engine::AudioCall& call : audio().calls())
            if (call.call == "playEffect" && call.name == kButtonSound) ++n;
        return n;
    }

    static int childrenTagged(engine::Node* node, int tag) {
        int n = 0;
        for (engine::Node* child : node->getChildren())
            if (child->getTag() == tag) ++n;
        return n;
    }

    // Instruction pieces are recognised by tag, 500 to 510 inclusive, among the layer's direct
    // children. The hint's tags, 600 and 601, fall outside this range.
    static bool instructionPiecesLeft(engine::Node* layer) {
        for (engine::Node* child : layer->getChildren())
            if (child->getTag() >= 500 && child->getTag() <= 510) return true;
        return false;
    }

    // The round setup has filled the board.
    static bool boardFilled(InGameMainLayer* layer) {
        // Samples two cells instead of scanning the board. Both are null until the setup runs, so
        // this also tells whether the round has begun.
        return layer->board[0][0] && layer->board[6][8];
    }

    // Uses the menu's own position as the touch point, so it suits a menu whose parent sits at the
    // screen's origin and whose item is centred on it.
    void tapMenu(engine::Node* menu) {
        engine::Vec2 p = menu->getPosition();
        tap(p.x, p.y);
    }
};

TEST_F(HelpTest, ArrowsAtEitherEndDoNothing) {
    InGameMainLayer* layer = openInstructions();

    // Called directly on page 0. Neither the page nor the sound count may change.
    layer->onLeft(nullptr);
    EXPECT_EQ(layer->instructionPage, 0);
    EXPECT_EQ(buttonSounds(), 0);

    // Two taps go from page 0 to 1 to 2, with one button sound each. Page 2 is the last, so the
    // right arrow hides.
    tapMenu(layer->rightArrowMenu);
    tapMenu(layer->rightArrowMenu);
    EXPECT_EQ(layer->instructionPage, 2);
    EXPECT_EQ(buttonSounds(), 2);
    EXPECT_TRUE(layer->instructionPage3->isVisible());
    EXPECT_FALSE(layer->instructionPage2->isVisible());
    EXPECT_FALSE(layer->rightArrowMenu->isVisible());

    // The hidden arrow can't be tapped, so the handler is called itself to show that it stops at
    // page 2 on its own.
    layer->onRight(nullptr);
    EXPECT_EQ(layer->instructionPage, 2);
    EXPECT_EQ(buttonSounds(), 2);
}

TEST_F(HelpTest, OneStartButtonAndLeavingRemovesIt) {
    InGameMainLayer* layer = openInstructions();
    // Goes 0, 1, 2 and back to 1. The start button belongs to page 2, and on leaving that page it
    // is hidden but kept, so startMenu stays non-null.
    layer->onRight(nullptr);
    layer->onRight(nullptr);
    layer->onLeft(nullptr);
    EXPECT_EQ(layer->instructionPage, 1);
    ASSERT_NE(layer->startMenu, nullptr);
    EXPECT_FALSE(layer->startMenu->isVisible());
    EXPECT_TRUE(layer->rightArrowMenu->isVisible());
    layer->onRight(nullptr);

    // This is the second visit to the last page. A count of 2 would mean that the button was built
    // again on top of the kept one.
    EXPECT_EQ(childrenTagged(layer, 509), 1);
    engine::Menu* start = layer->startMenu;
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->getPosition(), engine::Vec2(435, 400));
    EXPECT_FALSE(layer->rightArrowMenu->isVisible());

    tapMenu(start);
    EXPECT_TRUE(boardFilled(layer));
    EXPECT_FALSE(instructionPiecesLeft(layer));
    // Where the start button was: tapping there must not set the round up
    // again (a new fill would replace every tile).
    Box* first = layer->board[0][0];
    tap(435, 400);
    EXPECT_EQ(layer->board[0][0], first);
}

TEST_F(HelpTest, SkipOnAnyPageBeginsTheRound) {
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // The first pass launches the game. Later passes reuse the running one and set the flag
        // again, because skipping clears playFromMenu, as the end of each pass checks.
        InGameMainLayer* layer = page == 0 ? openInstructions() : nullptr;
        if (!layer) {
            round()->playFromMenu = true;
            game()->global_GameRounds = 1;
            game()->addGameLayer(nullptr);
            step();
            layer = InGameMainLayer::sharedScene();
        }
        for (int i = 0; i < page; ++i) layer->onRight(nullptr);
        // Turning pages must not set the round up; the board stays empty until skip is tapped.
        EXPECT_FALSE(boardFilled(layer));

        tapMenu(layer->skipMenu);
        EXPECT_TRUE(boardFilled(layer));
        EXPECT_FALSE(instructionPiecesLeft(layer));
        EXPECT_FALSE(round()->playFromMenu);
    }
}

TEST_F(HelpTest, HintsComeInTurnAndTheTenthIsTheFirstAgain) {
    launchToMenu();
    loadRoundSheet();
    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i) {
        game()->addGameLayer(nullptr);
        step();
        // Fetched anew on each pass, since addGameLayer has just set up another round.
        InGameMainLayer* layer = InGameMainLayer::sharedScene();
        ASSERT_NE(layer->getChildByTag(601), nullptr);
        shown.push_back(layer->getChildByTag(601)->imageName());
        EXPECT_NE(layer->getChildByTag(600), nullptr);
        // The hint goes away by itself within 3.1 seconds, and by then the board is filled behind
        // it.
        wait(3.1);
        EXPECT_EQ(layer->getChildByTag(601), nullptr);
        EXPECT_EQ(layer->getChildByTag(600), nullptr);
        EXPECT_TRUE(layer->board[0][0]);
    }
    for (int i = 0; i < 9; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "popup%d.png", i + 1);
        EXPECT_EQ(shown[i], name);
    }
    EXPECT_EQ(shown[9], "popup1.png");
    // After ten rounds the index has wrapped: nine hints bring it round to the start and the tenth
    // moves it to 1.
    EXPECT_EQ(game()->hintIndex, 1);
}

TEST_F(HelpTest, PausePressedTwiceOpensOnePauseScreen) {
    InGameMainLayer* layer = startRound();
    int second = layer->roundSecond;

    tap(433, 690);
    // The second tap lands with the pause screen already up, and must not stack another one.
    tap(433, 690);

    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
    EXPECT_TRUE(game()->pauseShown);
    EXPECT_FALSE(game()->roundInProgress);
    EXPECT_FALSE(round()->inputEnabled);
    EXPECT_TRUE(engine::Director::get().isPaused());
    EXPECT_TRUE(layer->isPausedSelf());
    // Two seconds pass for the fixture, but the round's clock must stand still while the director
    // is paused.
    wait(2);
    EXPECT_EQ(layer->roundSecond, second);
}

TEST_F(HelpTest, BackKeyOpensThePauseScreenOnlyDuringPlay) {
    launchToMenu();
    loadRoundSheet();
    game()->addGameLayer(nullptr);
    step();
    back();  // on the hint
    EXPECT_TRUE(findAll<PauseLayer>().empty());
    for (int i = 0; i < 600 && !game()->roundInProgress; ++i) step();
    InGameMainLayer* layer = InGameMainLayer::sharedScene();

    back();
    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
    EXPECT_TRUE(round()->backOverlayOpen);
    EXPECT_TRUE(layer->isPausedSelf());

    // The overlay is up: neither the key nor the button adds another.
    layer->backKeyPressed();
    layer->callPause(nullptr);
    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);

    // No round in progress (a resumed pause screen's own flags aside).
    round()->backOverlayOpen = false;
    // With the overlay flag cleared by hand, this is the condition left to refuse the key. The
    // first pause screen is still there, so a wrongly opened one would make the count 2.
    game()->roundInProgress = false;
    layer->backKeyPressed();
    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
}

TEST_F(HelpTest, AtTimeUpOnlyTheBackKeyPauses) {
    InGameMainLayer* layer = startRound();
    // One more one-second tick from 59 ends the round. The extra 0.05 s makes sure that the tick
    // has happened.
    layer->roundSecond = 59;
    wait(1.05);
    ASSERT_TRUE(layer->roundOver);
    // The state under test: roundOver is already set while roundInProgress still holds, so the
    // button refuses and the back key still works.
    ASSERT_TRUE(game()->roundInProgress);

    layer->callPause(nullptr);
    EXPECT_TRUE(findAll<PauseLayer>().empty());
    // Even with input switched back on, as a resume would.
    round()->inputEnabled = true;
    layer->callPause(nullptr);
    EXPECT_TRUE(findAll<PauseLayer>().empty());

    back();
    EXPECT_EQ(findAll<PauseLayer>().size(), 1u);
    EXPECT_FALSE(round()->inputEnabled);

    // Resumed from there, the pause button still does nothing.
    tap(345, 324);
    // Proves that the tap hit the resume button; otherwise the next check would find the old pause
    // screen.
    ASSERT_TRUE(findAll<PauseLayer>().empty());
    tap(433, 690);
    EXPECT_TRUE(findAll<PauseLayer>().empty());
    EXPECT_FALSE(game()->pauseShown);
}

}  // namespace
