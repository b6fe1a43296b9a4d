/*
 * Shows four power-ups on two pages of two rows, sells their unlocking for gold bricks and their
 * use for coins. One table describes each power-up, with member pointers into GameScene for its
 * flags and price, so the row builders and the press handlers share the same code for all four. A
 * row takes a locked or an unlocked form according to the flag on GameScene. Turning a page
 * removes the other page's children by tag range, whereas unlocking clears the whole layer and
 * builds it again. Leaving for the store empties this layer and puts the store inside it.
 */
#include "game/screens/InventoryLayer.h"

#include <cstdio>
#include <string>

#include "game/bridge/HostBridge.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/ScreenText.h"
#include "game/shell/GameScene.h"

namespace {

const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kWhite(255, 255, 255);

// Heights of a row's elements; the top row of a page, then the bottom row.
struct RowY {
    // These are final layer coordinates; unlike the store and the instructions, this screen adds
    // no offset for tall windows.
    float button, panel, icon, lock, badge, secondIcon, label, title;
};
const RowY kTopRow = {352.15f, 428.1f, 385.15f, 507.75f, 489.95f, 385.85f, 385.55f, 438.95f};
const RowY kBottomRow = {146.35f, 223.35f, 184.6f, 303.0f, 284.15f, 184.6f, 183.95f, 237.35f};

// Everything that differs between the power-ups sits here. The member pointers name a field of
// GameScene without holding its value, so each use reads or changes the current state.
struct PowerUp {
    bool topRow;
    bool GameScene::*unlocked;
    bool GameScene::*chosen;
    int GameScene::*coinPrice;
    // Paid once, in gold bricks, to unlock; coinPrice is what each use costs in coins.
    int brickPrice;
    const char* event;
    // Locked form.
    const char* brickPriceFormat;
    const char* laneFormat;                // of global_CountLaneClear
    int GameScene::*secondCounter;         // null for the timer
    // Formats in this table go to formatInt with a single number, so each holds exactly one %d.
    // The target after the slash is plain text: changing it alters the display and no rule in this
    // screen.
    const char* secondFormat;
    const char* secondIcon;
    const char* levelBadge;
    bool levelBadgeIsFile;
    int badgeZ;
    const char* title;
    int titleSize;
    // Unlocked form.
    const char* coinPriceFormat;
    const char* description;
    float descriptionHeight;
    // Each tag must lie within the range its page clears, or the element would remain after the
    // page is turned. A tag of -1 marks an element the row does not have, as with the timer's
    // second icon.
    int descriptionSize;
    // Tags, locked form.
    int buyTag, panelTag, blackTag, skullTag, lockTag, badgeTag, secondIconTag;
    int brickPriceTag, orTag, laneTag, secondTag, titleTag;
    // Tags, unlocked form.
    int useTag, usedTag, buyPanelTag, coinIconTag, coinPriceTag, descriptionTag;
};

// By item tag - 1: timer, star, splash, same-tile remover.
const PowerUp kPowerUps[4] = {
    {true, &GameScene::global_TimerBonus, &GameScene::useTimerPower, &GameScene::timerPowerPrice,
     75, "Timer Bonus Used",
     "%d ", "%d/100 ", nullptr, nullptr, nullptr,
     "inventory/level12_inventory.png", false, 14, "Gives Extra time", 18,
     "%d ", "Gives extra 2 seconds when tapped in the game.", 50, 18,
     46, 47, 48, 49, 50, 51, -1, 65, 32, 66, -1, 71,
     52, 78, 53, 54, 72, 36},
    {false, &GameScene::global_StarBonus, &GameScene::useStarPower, &GameScene::starPowerPrice,
     100, "Star Bonus Used",
     "%d", "%d/300 ", &GameScene::global_CountTimerUsed, "%d/400 ", "inventory/life_inventory.png",
     "inventory/level18_inventory.png", false, 20, "8-way lane clear", 17,
     "%d ", "Removes Wisplings in star manner and gives huge score bonus when tapped.", 80, 17,
     55, 56, 57, 58, 60, 61, 59, 67, 33, 68, 69, 70,
     62, 79, 63, 64, 73, 35},
    {true, &GameScene::global_SplashBonus, &GameScene::useSplashPower, &GameScene::splashPowerPrice,
     150, "Splash Bonus Used",
     "%d", "%d/500 ", &GameScene::global_CountStarUsed, "%d/200 ", "inventory/black_inventory.png",
     "inventory/leve25_inventory.png", false, 14, "Creates 16 similar Wisplings", 17,
     "%d", "Converts Wisplings to same color when tapped.", 50, 17,
     85, 86, 87, 88, 90, 91, 89, 104, 116, 105, 106, 110,
     92, 121, 93, 94, 112, 118},
    {false, &GameScene::global_DestroyerBonus, &GameScene::useSameTilePower,
     &GameScene::sameTilePowerPrice, 250, "Same Tile Remover Bonus Used",
     "%d", "%d/700 ", &GameScene::global_CountSplashUsed, "%d/100 ", "inventory/16_inventory.png",
     "level32_inventory.png", true, 14, "Removes similar Wisplings", 17,
     "%d", "Removes same colored Wisplings from the grid when tapped.", 50, 17,
     95, 96, 97, 98, 99, 100, 114, 107, 117, 108, 109, 111,
     101, 122, 102, 103, 113, 119},
};


// Maps the pressed button to its table entry: tag 3 gives kPowerUps[2], the splash. A null sender,
// one that is not a node, or a tag outside 1 to 4 gives null, and both handlers then return
// without effect.
const PowerUp* powerUpOf(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    int tag = item ? item->getTag() : 0;
    return tag >= 1 && tag <= 4 ? &kPowerUps[tag - 1] : nullptr;
}

// The tag given here is the one used for later removal. Callers pass -1 for elements that are not
// looked up again, such as the top bar, which therefore stays while pages turn.
void place(engine::Node* parent, engine::Node* node, float x, float y, int z, int tag) {
    node->setPosition(x, y);
    parent->addChild(node, z, tag);
}

engine::Sprite* frame(const char* name) { return engine::Sprite::createWithSpriteFrameName(name); }

engine::Label* label(const std::string& text, int size, engine::Color3B color = kYellow) {
    engine::Label* l = engine::Label::create(text, "tahomabd.ttf", (float)size);
    l->setColor(color);
    return l;
}

// A lone button in a menu of its own; the menu carries the child tag.
engine::Menu* buttonMenu(engine::ImageButton* button, int itemTag = -1) {
    // Two tags are in play: this one tells powerUpOf which power-up was pressed, while the menu's
    // tag serves to remove the element.
    if (itemTag >= 0) button->setTag(itemTag);
    return engine::Menu::create(button);
}

engine::Sprite* usedMark() {
    engine::Sprite* mark = engine::Sprite::create("inv_Used.png");
    mark->setScale(0.8f);
    return mark;
}

}  // namespace

static const gamescreens::Listed<InventoryLayer> listed(80);

InventoryLayer* InventoryLayer::create() {
    InventoryLayer* layer = engine::make<InventoryLayer>();
    layer->loadInventoryLayer();
    layer->secondPageShown = false;
    layer->setBackKeyEnabled(true);
    return layer;
}

// Builds the whole screen from GameScene's current values, both at creation and after an unlock.
// It removes only the opposite page, so a caller rebuilding the screen must clear the children
// first, or background, bar and rows would be there twice.
void InventoryLayer::loadInventoryLayer() {
    GameScene::sharedScene()->readGameData();
    engine::Size win = engine::Director::get().winSize();
    background = engine::Sprite::create("invetory_screen_bg_y01.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);

    // The flag survives a rebuild, so unlocking the splash on the second page brings the player
    // back to that page.
    if (secondPageShown)
        ShowSubLayer2(nullptr);
    else
        ShowSubLayer1(nullptr);

    auto* back = engine::ImageButton::fromFrames("menu_btn.png", "menu_ro.png",
                                                 engine::handler(this, &InventoryLayer::onBack));
    place(this, buttonMenu(back), 240, 75.95f, 0, kBackTag);
    addTopBar();
}

void InventoryLayer::addTopBar() {
    GameScene* game = GameScene::sharedScene();
    auto* bricksPlus = engine::ImageButton::fromFrames(
        "coinsPlus.png", "coinsPlus.png", engine::handler(this, &InventoryLayer::onInappPurchase));
    place(this, buttonMenu(bricksPlus), 74, 693, 9, -1);
    // The coin plus has no action.
    auto* coinsPlus = engine::ImageButton::fromFrames("starPlus.png", "starPlus.png");
    place(this, buttonMenu(coinsPlus), 247, 693, 9, -1);
    auto* lives = engine::ImageButton::fromFrames(
        "life.png", "life.png", engine::handler(this, &InventoryLayer::onInappPurchaseFromLife));
    place(this, buttonMenu(lives), 417, 691, 9, -1);

    bricksLabel = label(screens::formatInt("%d", game->global_GoldBricks), 17);
    place(this, bricksLabel, 89.3f, 693.5f, 11, -1);
    coinsLabel = label(screens::formatInt("%d", game->global_TotalCoins), 17);
    place(this, coinsLabel, 259.4f, 693.5f, 10, -1);
    engine::Label* livesLabel;
    if (game->global_InfiniteLife) {
        // An 8 turned by 90 degrees serves as the infinity sign; the life count itself is not
        // shown in this case.
        livesLabel = label("8", 17);
        livesLabel->setRotation(90);
    } else {
        livesLabel = label(screens::formatInt("x %d", game->global_Life), 17);
    }
    place(this, livesLabel, 429.8f, 693.5f, 11, -1);
    // A rebuild creates a new label, so GameScene's reference has to be renewed each time the bar
    // is built.
    game->livesLabel = livesLabel;
}

void InventoryLayer::ShowSubLayer1(engine::Ref* sender) {
    secondPageShown = false;
    GameScene::sharedScene()->playButtonSound();
    // Clears the second page only. Run while the first page is already up, this method would lay a
    // second copy over it.
    for (int tag = kPage2First; tag <= kPage2Last; ++tag) {
        removeChildByTag(tag, true);
        engine::log(".........removed element..................%d", tag);
    }
    place(this, engine::Sprite::create("timerForInventory.png"), 80.45f, 445.3f, 14, 40);
    engine::Sprite* star = engine::Sprite::create("starForInventory.png");
    star->setScale(0.7f);
    place(this, star, 80.45f, 240.65f, 14, 41);
    place(this, frame("inventory/timer_text.png"), 86.5f, 510, 14, 42);
    place(this, frame("inventory/star-removal.png"), 122.5f, 301.9f, 14, 43);
    auto* next = engine::ImageButton::fromFrames("inventory/invetory_next_btn.png",
                                                 "inventory/invetory_next_btnrollover.png",
                                                 engine::handler(this, &InventoryLayer::ShowSubLayer2));
    place(this, buttonMenu(next), 395.35f, 80.05f, 12, 45);
    // Entry 0 is marked as a top row and entry 1 as a bottom row. Entries 2 and 3 on the other
    // page pair up the same way; two entries with the same topRow value on one page would overlap.
    addPowerUpRow(0);
    addPowerUpRow(1);
}

void InventoryLayer::ShowSubLayer2(engine::Ref* sender) {
    secondPageShown = true;
    GameScene::sharedScene()->playButtonSound();
    // The next button belongs to the first page too, with tag 45, so it goes with the rows and a
    // previous button takes over.
    for (int tag = kPage1First; tag <= kPage1Last; ++tag) {
        removeChildByTag(tag, true);
        engine::log(".........removed element 222222222222..................%d", tag);
    }
    engine::Sprite* splash = engine::Sprite::create("SplashForINventory.png");
    splash->setScale(0.7f);
    place(this, splash, 80.45f, 445.3f, 14, 80);
    engine::Sprite* remover = engine::Sprite::create("DesForInventory.png");
    remover->setScale(0.7f);
    place(this, remover, 80.45f, 240.65f, 14, 81);
    place(this, frame("inventory/invetory_screen02_16clones.png"), 102.5f, 510, 14, 82);
    place(this, frame("inventory/invetory_screen02_all_clone.png"), 122.5f, 301.9f, 14, 83);
    auto* previous = engine::ImageButton::fromFrames(
        "inventory/invetory_back_btn.png", "inventory/invetory_back_btnrollover.png",
        engine::handler(this, &InventoryLayer::ShowSubLayer1));
    place(this, buttonMenu(previous), 77.45f, 71.65f, 12, 84);
    addPowerUpRow(2);
    addPowerUpRow(3);
}

void InventoryLayer::addPowerUpRow(int index) {
    // The member access binds tighter than ->*, so the table's pointer is fetched first and then
    // applied to the scene.
    if (GameScene::sharedScene()->*kPowerUps[index].unlocked)
        addUnlockedRow(index);
    else
        addLockedRow(index);
}

// Shows the brick price beside the usage counters that form the other way to unlock. The second
// counter is the use of the preceding power-up in the table: the star row counts timers used, the
// splash row stars, the same-tile row splashes. The counters are only displayed here; the press
// handler looks at bricks alone.
void InventoryLayer::addLockedRow(int index) {
    GameScene* game = GameScene::sharedScene();
    const PowerUp& p = kPowerUps[index];
    const RowY& y = p.topRow ? kTopRow : kBottomRow;

    auto* buy = engine::ImageButton::fromFiles("buy_btn.png", "buy_btn_ro.png",
                                               engine::handler(this, &InventoryLayer::onBuyPowerUps));
    place(this, buttonMenu(buy, index + 1), 380.4f, y.button, 12, p.buyTag);
    place(this, frame("inventory/invetory_screen.png"), 240, y.panel, 11, p.panelTag);
    place(this, frame("inventory/black01_inventory.png"), 217.05f, y.icon, 14, p.blackTag);
    place(this, frame("inventory/skull_inventory.png"), 89.95f, y.icon, 14, p.skullTag);
    place(this, frame("inventory/lock_ico_inventory.png"), 424.95f, y.lock, 14, p.lockTag);
    // The last entry's badge is an image file of its own, while the other three are sprite frames;
    // the flag picks the matching way to create it.
    engine::Sprite* badge = p.levelBadgeIsFile ? engine::Sprite::create(p.levelBadge)
                                               : frame(p.levelBadge);
    place(this, badge, 343.2f, y.badge, p.badgeZ, p.badgeTag);
    if (p.secondIcon)
        place(this, frame(p.secondIcon), 339.15f, y.secondIcon, p.badgeZ, p.secondIconTag);

    place(this, label(screens::formatInt(p.brickPriceFormat, p.brickPrice), 15), 128, y.label, 14,
          p.brickPriceTag);
    place(this, label("or", 14, kWhite), 169.15f, y.label, 14, p.orTag);
    // Counters are shown as they are, also past their target.
    place(this, label(screens::formatInt(p.laneFormat, game->global_CountLaneClear), 15), 278.8f, y.label, 14,
          p.laneTag);
    // The timer has no second condition. The null test is needed because applying a null member
    // pointer to the scene would be undefined behaviour.
    if (p.secondCounter)
        place(this, label(screens::formatInt(p.secondFormat, game->*p.secondCounter), 15), 393.25f, y.label, 14,
              p.secondTag);
    place(this, label(p.title, p.titleSize), 270.35f, y.title, 14, p.titleTag);
}

// The coin price and description take the place of the brick price, counters and title, at the
// same row heights.
void InventoryLayer::addUnlockedRow(int index) {
    GameScene* game = GameScene::sharedScene();
    const PowerUp& p = kPowerUps[index];
    const RowY& y = p.topRow ? kTopRow : kBottomRow;

    // A power-up already paid for shows the used mark where the button would be, so it cannot be
    // bought a second time from here. onUsePowerUps makes the same swap on a live row.
    if (game->*p.chosen) {
        place(this, usedMark(), 380.4f, y.button, 105, p.usedTag);
    } else {
        auto* use = engine::ImageButton::fromFrames(
            "inventory/use_btn.png", "inventory/use_ro.png",
            engine::handler(this, &InventoryLayer::onUsePowerUps));
        place(this, buttonMenu(use, index + 1), 380.4f, y.button, 12, p.useTag);
    }
    place(this, frame("inventory/invetory_screen_buy.png"), 240, y.panel, 11, p.buyPanelTag);
    engine::Sprite* coin = frame("inventory/star_inventory.png");
    coin->setScale(1.2f);
    place(this, coin, 89.95f, y.icon, 14, p.coinIconTag);
    place(this, label(screens::formatInt(p.coinPriceFormat, game->*p.coinPrice), 15), 139.15f, y.label, 14,
          p.coinPriceTag);
    // The text wraps at a width of 300. The star's longer description gets a height of 80 where
    // the others have 50.
    engine::Label* description = engine::Label::create(
        p.description, "tahomabd.ttf", (float)p.descriptionSize, engine::Size(300, p.descriptionHeight));
    description->setColor(kYellow);
    place(this, description, 270.35f, y.title, 14, p.descriptionTag);
}

void InventoryLayer::onBuyPowerUps(engine::Ref* sender) {
    const PowerUp* p = powerUpOf(sender);
    if (!p) return;
    GameScene* game = GameScene::sharedScene();
    // The exact price suffices: 75 bricks unlock the timer and leave 0, while 74 lead to the store
    // with nothing changed. As storeFromLives is not set on this path, it does not ask for the
    // lives tab.
    if (game->global_GoldBricks < p->brickPrice) {
        onInappPurchase(nullptr);
        return;
    }
    // Reads as game->*(p->unlocked), setting whichever flag the entry points to.
    game->*p->unlocked = true;
    game->global_GoldBricks -= p->brickPrice;
    // Written before the rebuild, because loadInventoryLayer begins by calling readGameData again,
    // which could otherwise bring back the values from before the purchase.
    game->writeGameData();
    // This also removes the menu holding the pressed button, so sender must not be used from here
    // on. The rebuild then shows the row in its unlocked form with the new brick count.
    removeAllChildren(true);
    loadInventoryLayer();
}

// Use buttons exist only in unlocked rows, so the unlocked flag is not tested again here.
void InventoryLayer::onUsePowerUps(engine::Ref* sender) {
    const PowerUp* p = powerUpOf(sender);
    if (!p) return;
    GameScene* game = GameScene::sharedScene();
    // Both conditions must hold: enough coins, and not chosen yet. At a price of 200, a balance of
    // 200 passes and drops to 0, while 199 changes nothing on screen. The inner parentheses
    // matter, since ! would otherwise apply to game itself.
    if (game->global_TotalCoins >= game->*p->coinPrice && !(game->*p->chosen)) {
        game->*p->chosen = true;
        game->global_TotalCoins -= game->*p->coinPrice;
        // Only this row and the coin label change, so the page is patched in place instead of
        // being rebuilt. Button and mark have separate tags, both from the table.
        removeChildByTag(p->useTag, true);
        coinsLabel->setString(screens::formatInt("%d", game->global_TotalCoins));
        const RowY& y = p->topRow ? kTopRow : kBottomRow;
        place(this, usedMark(), 380.4f, y.button, 105, p->usedTag);
        CallFlurryLogJni(p->event);
    }
    // Runs after a refused press as well, then with the coins and the flag unchanged.
    game->writeGameData();
}

void InventoryLayer::onInappPurchase(engine::Ref* sender) {
    GameScene::sharedScene()->playButtonSound();
    removeAllChildren(true);
    // These point to children that have just been removed; clearing them keeps stale pointers from
    // being used while the store is up.
    background = nullptr;
    bricksLabel = coinsLabel = nullptr;
    addChild(InappPurchaseLayer::create());
}

void InventoryLayer::onInappPurchaseFromLife(engine::Ref* sender) {
    // Must be set before the store is created, since its initLayer reads the flag during create
    // and resets it.
    GameScene::sharedScene()->storeFromLives = true;
    onInappPurchase(sender);
}

void InventoryLayer::backKeyPressed() { onBack(nullptr); }

void InventoryLayer::onBack(engine::Ref* sender) {
    GameScene::sharedScene()->playButtonSound();
    // As in the other screens, no member is used once the layer has left its parent.
    removeFromParent(true);
    GameScene::sharedScene()->addMenuLayer(nullptr);
}
