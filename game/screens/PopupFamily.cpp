/*
 * Builds the life and power-up popups straight onto a host screen as tagged children, and charges
 * the game record when a power-up is taken. The host's handlers come in as parameters and are
 * wired to the buttons. A use button carries its power-up number, which senderTag can read back
 * for takePowerUp, while the menu around it carries the tag by which takePowerUp removes it.
 * Coins, prices, unlocks and choices live in GameScene, so no popup state is kept here.
 * popupsShown knows an open popup by tags alone, so building, removing and recognising must keep
 * to the same numbers.
 */
#include "game/screens/PopupFamily.h"

#include <cstdio>

#include "game/bridge/HostBridge.h"
#include "game/screens/m9Animation.h"
#include "game/shell/GameScene.h"
#include "game/shell/Screens.h"

namespace popups {

const Variant kMenu = {"Your LIVES are OVER, use coins to BUY Lives.", 247,
                       {18, 22, 26, 30}, {0.06f, 0.06f, 0.08f, 0.08f}};
// Frames and delays are indexed by power-up number - 1. Number 4 runs 29 * 0.09 = about 2.6 s
// here, against 30 * 0.08 = 2.4 s in the other two variants.
const Variant kResults = {"Your LIVES are OVER, use coins to BUY Lives", 247,
                          {18, 22, 26, 29}, {0.06f, 0.06f, 0.07f, 0.09f}};
const Variant kPause = {"Your LIVES are OVER, use coins to BUY Lives.", 246,
                        {18, 22, 26, 30}, {0.06f, 0.06f, 0.08f, 0.08f}};

namespace {

// The heights are for a yOffset of 0; the builders add the host's offset. Tags are not unique: 36
// is on three descriptions, and 303 is both the first row's icon and the lock of whichever row is
// locked. The action tags (305, 309, 313, 323) must stay unique within the popup, because
// takePowerUp removes a single button by them.
const PowerUp kPowerUps[4] = {
    {"popup_timer.png", "Gives you bonus time.", {130, 0}, "star100", "Timer Bonus Used",
     564.45f, 541.6f, 568.55f, 541.45f, 525.6f, 302, 303, 36, 304, 305, 620.05f},
    {"popup_starlane.png", "Clear your enemies in star line.", {200, 60}, "star200",
     "Star Bonus Used", 451.15f, 428.3f, 448.9f, 428.45f, 412.6f, 306, 307, 36, 308, 309,
     561.05f},
    {"popup_16.png", "Make 16 clones in one shot...superb!!", {230, 60}, "star300",
     "Splash Bonus Used", 337.85f, 315, 334.25f, 315.45f, 299.6f, 310, 311, 36, 312, 313,
     504.7f},
    {"popup_allclone.png", "Bigg shot one for all... Awesome!!", {220, 60}, "star400",
     "Same Tile Remover Bonus Used", 224.45f, 201.6f, 220.55f, 202.4f, 186.6f, 320, 321, -1,
     322, 323, 448.15f},
};

const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kWhite(255, 255, 255);
const char* kFont = "tahomabd.ttf";
const char* kLifeLessMessage = "You are LOW on LIVES, would you like to BUY LIVES?";

engine::Vec2 centre() {
    engine::Size win = engine::Director::get().winSize();
    return {win.width / 2, win.height / 2};
}

void addSprite(engine::Node* parent, engine::Sprite* s, float x, float y, int z, int tag = -1) {
    s->setPosition(x, y);
    parent->addChild(s, z, tag);
}

engine::Label* addLabel(engine::Node* parent, const std::string& text, float size,
                        engine::Color3B colour, float x, float y, int z, int tag = -1) {
    engine::Label* l = engine::Label::create(text, kFont, size);
    l->setColor(colour);
    l->setPosition(x, y);
    parent->addChild(l, z, tag);
    return l;
}

std::string number(int n) {
    // The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so it fits.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

// The dimming, the panel and the boxed message of a life popup.
void addLifeBackdrop(engine::Layer* host, int firstTag, const char* message) {
    engine::Vec2 c = centre();
    // Dimming, panel and message take three tags in a row. A firstTag of 200 puts the message on
    // 202 and 300 puts it on 302, the two numbers popupsShown looks up.
    addSprite(host, engine::Sprite::create("blackBGStore.png"), c.x, c.y, 100, firstTag);
    addSprite(host, engine::Sprite::create("shop_bg.png"), c.x, c.y, 100, firstTag + 1);
    // The message hangs from the top of its 200 x 200 box: centred in it, the
    // fifth line of the low-lives text ran under the store button.
    engine::Label* text = engine::Label::create(message, kFont, 25, engine::Size(200, 0));
    text->setColor(kWhite);
    text->setAnchorPoint({0.5f, 1.0f});
    // The box is centred at c.y + 10 and is 200 high, so its top edge lies 100 further up, at c.y
    // + 110. With the anchor at the top, extra lines grow downwards only.
    text->setPosition(c.x, c.y + 10 + 100);
    host->addChild(text, 101, firstTag + 2);
}

engine::ImageButton* storeButton(const engine::MenuHandler& h) {
    return engine::ImageButton::fromFrames("vist-store_btn.png", "vist-store_ro.png", h);
}

engine::ImageButton* closeButton(const engine::MenuHandler& h) {
    return engine::ImageButton::fromFrames("close_btn.png", "close_btn.png", h);
}

// Adds one row: tile, star, description, price, and at x 355 exactly one of lock, used mark or use
// button.
void addPowerRow(engine::Layer* host, int n, float yOffset, const engine::MenuHandler& use,
                 engine::Weak<engine::ImageButton> useButtons[4]) {
    const PowerUp& p = powerUp(n);
    addSprite(host, engine::Sprite::create(p.tile), 231, p.tileY + yOffset, 101, p.tileTag);
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("star.png");
    icon->setScale(0.8f);
    addSprite(host, icon, 153.5f, p.iconY + yOffset, 101, p.iconTag);
    engine::Label* text = engine::Label::create(p.text, kFont, 14, p.box);
    text->setColor(kYellow);
    text->setPosition(251.45f, p.textY + yOffset);
    host->addChild(text, 101, p.textTag);
    addLabel(host, number(price(n)), 16, kYellow, 191.15f, p.priceY + yOffset, 101, p.priceTag);

    float y = p.actionY + yOffset;
    // The lock is tested first, so a locked power-up shows its lock even if its choice flag is
    // set.
    if (!isUnlocked(n)) {
        addSprite(host, engine::Sprite::createWithSpriteFrameName("inventory/lock_ico_inventory.png"),
                  355, y, 101, 303);
    } else if (choiceFlag(n)) {
        engine::Sprite* used = engine::Sprite::create("inv_Used.png");
        used->setScale(0.8f);
        addSprite(host, used, 355, y, 105);
    } else {
        engine::ImageButton* b = engine::ImageButton::fromFrames(
            "inv_popup/popup_use_btn.png", "inv_popup/popup_use_btnrollover.png", use);
        // Two tags with two jobs: the button gets the number n for the handler to read from its
        // sender, and the menu that addButton wraps round it gets actionTag, for removal from the
        // host.
        b->setTag(n);
        addButton(host, b, 355, y, 101, p.actionTag);
        useButtons[n - 1] = b;
    }
}

}  // namespace

// Unchecked index: n must be 1..4. takePowerUp tests the range before it calls this.
const PowerUp& powerUp(int n) { return kPowerUps[n - 1]; }

// Number 4 goes by two names in the record: its unlock is the Destroyer flag, its choice and price
// are the SameTile fields. Any n outside 1..3 also lands on it.
bool isUnlocked(int n) {
    GameScene* g = GameScene::sharedScene();
    switch (n) {
        case 1: return g->global_TimerBonus;
        case 2: return g->global_StarBonus;
        case 3: return g->global_SplashBonus;
        default: return g->global_DestroyerBonus;
    }
}

// Returns a reference into the record, so assigning to the result makes the choice; takePowerUp
// does so.
bool& choiceFlag(int n) {
    GameScene* g = GameScene::sharedScene();
    switch (n) {
        case 1: return g->useTimerPower;
        case 2: return g->useStarPower;
        case 3: return g->useSplashPower;
        default: return g->useSameTilePower;
    }
}

int price(int n) {
    GameScene* g = GameScene::sharedScene();
    switch (n) {
        case 1: return g->timerPowerPrice;
        case 2: return g->starPowerPrice;
        case 3: return g->splashPowerPrice;
        default: return g->sameTilePowerPrice;
    }
}

bool anyUnlocked() {
    GameScene* g = GameScene::sharedScene();
    return g->global_TimerBonus || g->global_StarBonus || g->global_SplashBonus ||
           g->global_DestroyerBonus;
}

// Only the returned count is raised, the record is left alone. With infinite lives 0 gives 3 and 5
// stays 5; without them 1 stays 1.
int livesForPlay() {
    GameScene* g = GameScene::sharedScene();
    if (g->global_InfiniteLife && g->global_Life < 3) return 3;
    return g->global_Life;
}

void addLifeLessPopup(engine::Layer* host, float yOffset, const LifeButtons& buttons) {
    engine::Vec2 c = centre();
    addLifeBackdrop(host, 200, kLifeLessMessage);
    addButton(host, storeButton(buttons.store), c.x, c.y - 80, 101, 203);
    addButton(host, engine::ImageButton::fromFrames("play_btn.png", "play_ro.png", buttons.play),
              c.x, 170 + yOffset, 102, 204);
    addButton(host, closeButton(buttons.close), 435, 653 + yOffset, 102, 205);
}

// Has no play button, so buttons.play is not read. The close button therefore takes tag 304 right
// after the store's 303.
void addLifeOverPopup(engine::Layer* host, float yOffset, const Variant& v,
                      const LifeButtons& buttons) {
    engine::Vec2 c = centre();
    addLifeBackdrop(host, 300, v.lifeOverMessage);
    addButton(host, storeButton(buttons.store), c.x, c.y - 100, 101, 303);
    addButton(host, closeButton(buttons.close), 435, 653 + yOffset, 102, 304);
}

engine::Label* addPowerPopup(engine::Layer* host, float yOffset, const Variant& v,
                             engine::MenuHandler use, engine::MenuHandler play,
                             engine::Weak<engine::ImageButton> useButtons[4]) {
    engine::Vec2 c = centre();
    addSprite(host, engine::Sprite::create("blackBGStore.png"), c.x, c.y, 100, 300);
    addSprite(host, engine::Sprite::create("shop_bg.png"), c.x, c.y, 100, 301);
    addSprite(host, engine::Sprite::createWithSpriteFrameName("starPlus.png"), v.coinsIconX,
              693 + yOffset, 102);
    engine::Label* coins = addLabel(host, number(GameScene::sharedScene()->global_TotalCoins), 15,
                                    kYellow, 259.4f, 692.75f + yOffset, 102);
    for (int n = 1; n <= 4; n++) {
        // The host's array may still point at buttons of an earlier popup. Clearing each slot
        // first leaves it null for a row that is locked or already chosen, since addPowerRow fills
        // only the slots of rows with a use button.
        useButtons[n - 1].reset();
        addPowerRow(host, n, yOffset, use, useButtons);
    }
    // Tag 204 lies outside 300..323, so removing that range leaves this button; it has to be
    // removed separately.
    addButton(host, engine::ImageButton::fromFrames("play_btn.png", "play_ro.png", play), 240,
              145.95f + yOffset, 102, 204);
    return coins;
}

m9Animation* takePowerUp(engine::Layer* host, int n, float yOffset, const Variant& v,
                         engine::Label* coinsLabel) {
    GameScene* g = GameScene::sharedScene();
    m9Animation* anim = nullptr;
    // The range test comes first, so a sender tag of -1 never reaches the price lookup or the
    // table. Coins equal to the price are enough, and the choice flag stops a second press from
    // charging again.
    if (n >= 1 && n <= 4 && g->global_TotalCoins >= price(n) && !choiceFlag(n)) {
        const PowerUp& p = powerUp(n);
        choiceFlag(n) = true;
        // With 250 coins and a price of 100, the record and the label both go to 150.
        g->global_TotalCoins -= price(n);
        if (coinsLabel) coinsLabel->setString(number(g->global_TotalCoins));
        // The use button goes and the used mark takes its place at the same x and height, matching
        // what addPowerRow draws for a chosen row.
        removeTagged(host, p.actionTag, p.actionTag);
        engine::Sprite* used = engine::Sprite::create("inv_Used.png");
        used->setScale(0.8f);
        addSprite(host, used, 355, p.actionY + yOffset, 105);
        anim = m9Animation::create();
        anim->createAnimation(p.animPrefix, v.frames[n - 1], v.delays[n - 1], 1);
        anim->setPosition(187.4f, p.animY + yOffset);
        host->addChild(anim, 102);
        CallFlurryLogJni(p.event);
    }
    // Outside the condition, so a refused press saves too.
    g->writeGameData();
    return anim;
}

int senderTag(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

void removeTagged(engine::Node* parent, int first, int last) {
    // Matches are collected first, because removing a child while walking the parent's list would
    // upset the loop. Both ends of the range count, so passing the same tag twice removes just the
    // children with that tag.
    std::vector<engine::Node*> doomed;
    for (engine::Node* child : parent->getChildren()) {
        if (child->getTag() >= first && child->getTag() <= last) doomed.push_back(child);
    }
    for (engine::Node* child : doomed) parent->removeChild(child, true);
}

engine::Menu* addButton(engine::Node* parent, engine::ImageButton* button, float x, float y,
                        int z, int tag) {
    engine::Menu* m = engine::Menu::create(button);
    m->setPosition(x, y);
    parent->addChild(m, z, tag);
    return m;
}

static const gamescreens::ListedName listedLifeLess("LifeLessPopup", 120);
static const gamescreens::ListedName listedLifeOver("LifeOverPopup", 130);
static const gamescreens::ListedName listedPowerUp("PowerUpPopup", 140);

// The life-less message is tag 202; tag 302 is the life-over message (a
// label) or the power-up popup's first tile (a sprite).
void popupsShown(const engine::Node* host, std::set<std::string>& out) {
    if (dynamic_cast<engine::Label*>(host->getChildByTag(202))) out.insert("LifeLessPopup");
    // The power-up popup's first tile must stay a sprite on tag 302; as a label it would be
    // reported as the life-over popup.
    if (engine::Node* n = host->getChildByTag(302)) {
        if (dynamic_cast<engine::Label*>(n))
            out.insert("LifeOverPopup");
        else
            out.insert("PowerUpPopup");
    }
}

}  // namespace popups
