// The quit confirmation over the main menu: opened by the back key, once.
#include "game/screens/AboutLayer.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/InstructionsLayer.h"
#include "game/screens/InventoryLayer.h"
#include "game/screens/MenuLayer.h"
#include "game/screens/backBuutonCallLayer.h"
#include "tests/game/fixture.h"

namespace {

// Checks the popup that the back key puts over the menu: it opens once, answers Yes and No, and
// keeps taps from the buttons beneath. The tests start at the menu and press back first. No
// removes the popup and clears two flags on round(); Yes ends the director. The tall window is
// tapped at the same button coordinates.
constexpr float kYesX = 90, kNoX = 395, kButtonsY = 297;

class QuitTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launchToMenu();
        ASSERT_NE(find<MenuLayer>(), nullptr);
    }
    size_t popups() { return findAll<backBuutonCallLayer>().size(); }
};

TEST_F(QuitTest, BackKeyOpensItOnceAndNoClosesIt) {
    back();
    ASSERT_EQ(popups(), 1u);
    EXPECT_TRUE(round()->backOverlayOpen);
    EXPECT_TRUE(round()->quitPopupOpen);

    // A second press must not stack another popup on the first.
    back();
    EXPECT_EQ(popups(), 1u);

    tap(kNoX, kButtonsY);
    EXPECT_EQ(popups(), 0u);
    EXPECT_FALSE(round()->backOverlayOpen);
    EXPECT_FALSE(round()->quitPopupOpen);
    EXPECT_FALSE(engine::Director::get().hasEnded());

    // Opening again shows that No left nothing behind that would block the popup.
    back();
    EXPECT_EQ(popups(), 1u);
}

TEST_F(QuitTest, MenuButtonsUnderItDoNothing) {
    back();
    ASSERT_EQ(popups(), 1u);
    // Reaching the menu may already have made host calls, so the counts before and after are
    // compared.
    size_t hostCallsBefore = hostCalls().size();
    // Inventory, credits, instructions, shop: none of them near Yes or No.
    for (engine::Vec2 p : {engine::Vec2(186, 148), engine::Vec2(311, 148), engine::Vec2(147, 319),
                           engine::Vec2(439, 55)})
        tap(p.x, p.y);
    EXPECT_EQ(find<InventoryLayer>(), nullptr);
    EXPECT_EQ(find<AboutLayer>(), nullptr);
    EXPECT_EQ(find<InstructionsLayer>(), nullptr);
    EXPECT_EQ(find<InappPurchaseLayer>(), nullptr);
    EXPECT_EQ(hostCalls().size(), hostCallsBefore);
    EXPECT_EQ(popups(), 1u);
}

TEST_F(QuitTest, YesEndsTheProgram) {
    back();
    backBuutonCallLayer* popup = find<backBuutonCallLayer>();
    ASSERT_NE(popup, nullptr);
    tap(kYesX, kButtonsY);
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

// The tall window: the buttons stay where they are, and the dimming still
// covers the whole window.
class TallQuitTest : public QuitTest {
protected:
    void SetUp() override {
        // Calls the base of QuitTest, not QuitTest::SetUp, because that one goes straight to the
        // menu, and the design size has to be set before the menu is built.
        GameFixture::SetUp();
        engine::Director::get().setDesignSize({480, 854});
        launchToMenu();
        ASSERT_NE(find<MenuLayer>(), nullptr);
    }
};

TEST_F(TallQuitTest, DimmingCoversTheWholeWindow) {
    back();
    backBuutonCallLayer* popup = find<backBuutonCallLayer>();
    ASSERT_NE(popup, nullptr);
    engine::Node* dimming = nullptr;
    for (engine::Node* child : popup->getChildren())
        if (child->imageName() == "blackBGStore.png") dimming = child;
    ASSERT_NE(dimming, nullptr);
    engine::Rect box = dimming->boundingBox();
    EXPECT_LE(box.minY(), 0);
    EXPECT_GE(box.maxY(), 854);
    tap(kNoX, kButtonsY);
    EXPECT_EQ(popups(), 0u);
}

}  // namespace
