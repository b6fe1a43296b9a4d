// The instructions pages, and the way back from every screen the menu opens.
#include <functional>
#include <string>

#include "game/screens/AboutLayer.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/InstructionsLayer.h"
#include "game/screens/InventoryLayer.h"
#include "game/screens/MenuLayer.h"
#include "game/screens/SettingLayer.h"
#include "game/screens/backBuutonCallLayer.h"
#include "tests/game/fixture.h"

namespace {

const engine::Vec2 kLeftArrow{21, 298}, kRightArrow{448, 298};

class InstructionsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch();
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("menu.plist");
    }
    template <class T>
    T* open(T* screen) {
        game()->removeAllChildren(true);
        game()->addChild(screen);
        step();
        return screen;
    }
    size_t effectCount() {
        size_t n = 0;
        for (const engine::AudioCall& c : audio().calls()) n += c.call == "playEffect";
        return n;
    }
    // Visible pages, left arrow, right arrow, e.g. "010 LR".
    static std::string shown(InstructionsLayer* s) {
        std::string out;
        for (engine::Sprite* p : s->pages) out += p->isVisible() ? '1' : '0';
        out += ' ';
        out += s->leftArrow->isVisible() ? 'L' : '-';
        out += s->rightArrow->isVisible() ? 'R' : '-';
        return out;
    }
};

TEST_F(InstructionsTest, ArrowsWalkThePagesAndStopAtBothEnds) {
    InstructionsLayer* s = open(InstructionsLayer::create());
    EXPECT_EQ(shown(s), "100 -R");

    // Left on page 0: hidden, and called anyway it is silent.
    size_t sounds = effectCount();
    tap(kLeftArrow.x, kLeftArrow.y);
    s->onLeft(nullptr);
    EXPECT_EQ(s->pageIndex, 0);
    EXPECT_EQ(shown(s), "100 -R");
    EXPECT_EQ(effectCount(), sounds);

    tap(kRightArrow.x, kRightArrow.y);
    EXPECT_EQ(s->pageIndex, 1);
    EXPECT_EQ(shown(s), "010 LR");
    tap(kRightArrow.x, kRightArrow.y);
    EXPECT_EQ(s->pageIndex, 2);
    EXPECT_EQ(shown(s), "001 L-");
    EXPECT_EQ(effectCount(), sounds + 2);

    sounds = effectCount();
    tap(kRightArrow.x, kRightArrow.y);
    s->onRight(nullptr);
    EXPECT_EQ(s->pageIndex, 2);
    EXPECT_EQ(shown(s), "001 L-");
    EXPECT_EQ(effectCount(), sounds);

    tap(kLeftArrow.x, kLeftArrow.y);
    EXPECT_EQ(shown(s), "010 LR");
    tap(kLeftArrow.x, kLeftArrow.y);
    EXPECT_EQ(s->pageIndex, 0);
    EXPECT_EQ(shown(s), "100 -R");
}

// Every screen the menu opens goes back, by key and by button, to a newly
// built menu, with the button sound.
TEST_F(InstructionsTest, EveryScreenGoesBackToANewMenu) {
    struct Case {
        const char* name;
        std::function<engine::Layer*()> make;
        engine::Vec2 button;
    };
    const Case cases[] = {
        {"settings", [] { return SettingLayer::create(); }, {78, 69}},
        {"instructions", [] { return InstructionsLayer::create(); }, {78, 69}},
        {"credits", [] { return AboutLayer::create(); }, {78, 69}},
        {"store", [] { return InappPurchaseLayer::create(); }, {78, 69}},
        {"inventory", [] { return InventoryLayer::create(); }, {240, 75.95f}},
    };
    for (const Case& c : cases) {
        for (bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byKey ? " key" : " button"));
            engine::Weak<engine::Layer> screen(open(c.make()));
            size_t sounds = effectCount();
            size_t menusBuilt = 0;
            for (const std::string& l : logs()) menusBuilt += l == "---------- inside load menu layer";
            if (byKey)
                back();
            else
                tap(c.button.x, c.button.y);
            step();
            EXPECT_FALSE(screen) << "the screen is still alive";
            size_t menusAfter = 0;
            for (const std::string& l : logs()) menusAfter += l == "---------- inside load menu layer";
            EXPECT_EQ(menusAfter, menusBuilt + 1);
            ASSERT_EQ(game()->getChildren().size(), 1u);
            EXPECT_NE(dynamic_cast<MenuLayer*>(game()->getChildren()[0]), nullptr);
            EXPECT_GT(effectCount(), sounds);
            EXPECT_FALSE(round()->quitPopupOpen);
        }
    }
}

}  // namespace

namespace {

// Every image, frame and font these screens name is in the pack: each screen
// in each of its forms logs no asset warning.
TEST_F(InstructionsTest, EveryScreenFindsItsImages) {
    auto assetWarnings = [this] {
        std::vector<std::string> out;
        for (const std::string& l : logs())
            if (l.rfind("asset:", 0) == 0) out.push_back(l);
        return out;
    };
    open(SettingLayer::create());
    open(backBuutonCallLayer::create());
    InstructionsLayer* help = open(InstructionsLayer::create());
    help->onRight(nullptr);
    help->onRight(nullptr);
    AboutLayer* credits = open(AboutLayer::create());
    wait(18);
    EXPECT_EQ(credits->creditCounter, 18);

    // Both tabs, both offers.
    InappPurchaseLayer* store = open(InappPurchaseLayer::create());
    store->showLifeWindow(nullptr);
    // Both pages with every row locked, then unlocked, chosen and not.
    for (bool unlocked : {false, true}) {
        GameScene* g = game();
        g->global_TimerBonus = g->global_StarBonus = unlocked;
        g->global_SplashBonus = g->global_DestroyerBonus = unlocked;
        g->useTimerPower = g->useSplashPower = unlocked;
        g->writeGameData();
        InventoryLayer* inventory = open(InventoryLayer::create());
        inventory->ShowSubLayer2(nullptr);
    }
    EXPECT_EQ(assetWarnings(), std::vector<std::string>{});
}

}  // namespace

namespace {

// On a window taller than 820 points the screens that use the offset move up
// 27 points; the inventory and the quit confirmation stay put.
TEST_F(InstructionsTest, TallWindowsShiftTheScreensThatUseTheOffset) {
    engine::Director::get().setDesignSize({480, 854});
    auto y = [](engine::Node* screen, int tag) { return screen->getChildByTag(tag)->getPositionY(); };

    SettingLayer* settings = open(SettingLayer::create());
    EXPECT_FLOAT_EQ(y(settings, 113), 69 + 27);
    EXPECT_FLOAT_EQ(settings->musicKnob->getPositionY(), 400 + 27);
    EXPECT_FLOAT_EQ(settings->effectsKnob->getPositionY(), 230 + 27);
    // The grab areas moved with the knobs.
    drag({{400, 427}, {235, 427}});
    EXPECT_FLOAT_EQ(engine::Director::get().audio().backgroundMusicVolume(), 0.5f);

    EXPECT_FLOAT_EQ(y(open(InappPurchaseLayer::create()), 113), 69 + 27);
    EXPECT_FLOAT_EQ(y(open(InappPurchaseLayer::create()), 100), 387.4f + 27);

    InstructionsLayer* help = open(InstructionsLayer::create());
    EXPECT_FLOAT_EQ(help->rightArrow->getPositionY(), 298 + 27);
    EXPECT_FLOAT_EQ(help->pages[0]->getPositionY(), 257.5f + 27);

    AboutLayer* credits = open(AboutLayer::create());
    step(59);  // the first picture, as it starts
    ASSERT_NE(credits->lastCredit.get(), nullptr);
    EXPECT_FLOAT_EQ(credits->lastCredit->getPositionY(), 140 + 27);

    EXPECT_FLOAT_EQ(y(open(InventoryLayer::create()), 130), 75.95f);
    EXPECT_FLOAT_EQ(y(open(backBuutonCallLayer::create()), 113), 297);
}

}  // namespace
