/*
 * Settles a finished round into the saved game, then replays the gain as a filling level bar and
 * offers the ways onward. initLayer does the whole settlement at once: unlocks, coins, high score,
 * stars and at most one new level. After that progressBarIncrement draws from the old star count
 * towards the new one; a raised level makes it wrap the bar and go through showLevelPopup to
 * LevelUpDigDone. buttonsEnabled stays false until that path ends. Lasting values are kept in
 * GameScene and the round's counters in MySingleton.
 */
#include "game/screens/GameOverLayer.h"

#include <algorithm>
#include <cstdio>

#include "game/bridge/HostLinks.h"
#include "game/bridge/HostBridge.h"
#include "game/screens/InappPurchaseLayer.h"
#include "game/screens/InventoryLayer.h"
#include "game/screens/PopupFamily.h"
#include "game/screens/ScreenText.h"
#include "game/screens/m9Animation.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

using screens::formatInt;
using screens::makeLabel;

const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kPurple(155, 110, 172);
const engine::Color3B kBlack(0, 0, 0);
const char* kStarSound = "Sounds/MATCH 3 BEGNING FX OPT 2.mp3";
const char* kBarBackground = "new_lvl_bar_bg copy.png";
const char* kBarSegment = "lvl_bar1p.png";
const float kBarX = 172.65f, kBarY = 458.85f;
// Progress towards the next level is drawn in 80ths of its threshold.
const int kBarSegments = 80, kBarCap = 75;

GameScene* game() { return GameScene::sharedScene(); }
MySingleton* roundState() { return MySingleton::sharedGameManager(); }



void playEffect(const char* name) { game()->playEffect(name); }

// Takes the level just reached, not the one cleared: clearing level 20 passes 21 and pays 2
// bricks.
int bricksForLevel(int level) {
    if (level <= 20) return 1;
    if (level <= 30) return 2;
    if (level <= 40) return 3;
    return 4;
}

}  // namespace

static const gamescreens::Listed<GameOverLayer> listed(50);

GameOverLayer* GameOverLayer::create(long score) {
    GameOverLayer* g = engine::make<GameOverLayer>();
    g->initLayer(score);
    return g;
}

// The order matters: yOffset, lastRoundScore and the threshold table must be set before
// LoadActualGameOverLayer, which places nodes, compares scores and divides by a threshold.
void GameOverLayer::initLayer(long score) {
    GameScene* g = game();
    if (g->soundOn) {
        engine::AudioService& audio = engine::Director::get().audio();
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic("Sounds/MATCH 3 GAME OVER MUSIC.mp3", true);
    }
    g->lastRoundScore = static_cast<int>(score);
    buttonsEnabled = false;
    levelUpReached = false;
    levelRaised = false;
    bricksReward = 0;
    setBackKeyEnabled(true);
    yOffset = GameScene::tallWindowOffset();
    g->useTimerPower = g->useStarPower = g->useSplashPower = g->useSameTilePower = false;
    g->roundInProgress = false;
    g->pauseShown = false;
    unlockByUsage();
    fillLevelThresholds();
    LoadActualGameOverLayer();
    // A player may leave as soon as the bar is filled.
    g->decodeAhead(GameScene::Next::FromResults);
}

// Each rule stands alone, so one visit can unlock several bonuses, and a later one does not need
// the earlier: 500 lane clears with 200 star uses unlock splash whatever the timer count. Flags
// are set here but not cleared. They are written at once, before LoadActualGameOverLayer calls
// readGameData.
void GameOverLayer::unlockByUsage() {
    GameScene* g = game();
    struct Rule {
        bool met;
        bool& flag;
    };
    const Rule rules[] = {
        {g->global_CountLaneClear >= 100, g->global_TimerBonus},
        {g->global_CountLaneClear >= 300 && g->global_CountTimerUsed >= 400, g->global_StarBonus},
        {g->global_CountLaneClear >= 500 && g->global_CountStarUsed >= 200, g->global_SplashBonus},
        {g->global_CountLaneClear >= 700 && g->global_CountSplashUsed >= 100,
         g->global_DestroyerBonus},
    };
    for (const Rule& r : rules) {
        if (!r.met) continue;
        r.flag = true;
        g->writeGameData();
    }
}

// Stars needed to leave each level, stored from index 0. Level 2 needs 250, level 3 needs 375 and
// level 10 needs 250 + 125 * 8 = 1250, where the flat steps begin. From level 41 the cost climbs
// again from 3625 and reaches 3625 + 125 * 59 = 11000 at level 100.
void GameOverLayer::fillLevelThresholds() {
    for (int level = 1; level <= kLevels; level++) {
        int t;
        if (level == 1) t = 150;
        else if (level <= 10) t = 250 + 125 * (level - 2);
        else if (level <= 12) t = 1250;
        else if (level <= 15) t = 1875;
        else if (level <= 19) t = 1900;
        else if (level <= 22) t = 2200;
        else if (level <= 32) t = 2500;
        else if (level <= 40) t = 3500;
        else t = 3625 + 125 * (level - 41);
        levelThreshold[level - 1] = t;
    }
}

// Levels below 1 use the first entry. The result is at least 150, so addBar and wrapBar can divide
// by it.
int GameOverLayer::thresholdFor(int level) const {
    // The table ends at level 100: higher levels keep its last threshold.
    return levelThreshold[std::clamp(level, 1, kLevels) - 1];
}

// The array is taken by reference so that sizeof gives 300 rather than the size of a pointer;
// longer text would be cut.
void GameOverLayer::shareMessage(int score, char (&out)[300]) {
    std::snprintf(out, sizeof out,
                  "I just scored %d points in Gloamhollow. Beat my scores! Play Today! Its Free!",
                  score);
}

void GameOverLayer::LoadActualGameOverLayer() {
    engine::log("inside gameoverlayer");
    GameScene* g = game();
    engine::Size win = engine::Director::get().winSize();
    engine::Sprite* bg = engine::Sprite::create("time-up_bg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 9);

    g->useTimerPower = g->useStarPower = g->useSplashPower = g->useSameTilePower = false;
    // Read before the round's gains are added, so that they go on top of the stored totals and are
    // not overwritten by them.
    g->readGameData();
    // The same count is paid out twice: as coins here and as level stars in settleStars.
    int earned = roundState()->roundMatchCount;
    g->global_TotalCoins += earned;
    // A score equal to the record does not count as a new one.
    if (g->lastRoundScore > g->global_HighScore) {
        playEffect("Sounds/MATCH 3 HIGH SCORE OPT 2.mp3");
        g->global_HighScore = g->lastRoundScore;
        engine::log("Game Center HighScore Send");
    } else {
        engine::log("Game Center regular score Send");
    }
    g->writeGameData();

    // Must come before settleStars: the bar starts from the level and star count as they were
    // before this round, and settleStars changes both.
    addBar(g->global_CurrentLevelStarCount, earned);
    if (earned > 0) {
        playEffect(kStarSound);
        m9Animation* stars = m9Animation::create();
        stars->createAnimation("starEff00", 22, 0.09f, 1);
        stars->setPosition(183.95f, yOffset + 480.7f);
        addChild(stars, 50);
    }
    settleStars(earned);
    // The first write held the coins and the high score; this one adds the stars, level, bonuses
    // and bricks from settleStars.
    g->writeGameData();

    addLabels(earned);
    addButtons();
    schedule(&GameOverLayer::tick, 1.0f);
}

// Draws the bar as it stood before the round and sets how many steps it will grow. With 100 stars
// held at level 2 (threshold 250) and 50 earned, barStart is 100 * 80 / 250 = 32 and barTarget is
// 50 * 80 / 250 = 16, which takes about 0.8 s at 0.05 s a step.
void GameOverLayer::addBar(int held, int earned) {
    int level = game()->global_CurrentLevel;
    int threshold = thresholdFor(level);
    engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("lvl_text.png");
    caption->setPosition(kBarX, yOffset + kBarY);
    addChild(caption, 50);
    levelLabel = makeLabel(formatInt("%d", level), 17, kBlack, kBarX, yOffset + kBarY);
    addChild(levelLabel, 51);

    barWrapped = false;
    engine::Sprite* barBg = engine::Sprite::create(kBarBackground);
    barBg->setPosition(249.75f, yOffset + kBarY);
    addChild(barBg, 10);

    // The division is between integers and rounds down before the cast, so barStart is a whole
    // number.
    barStart = static_cast<float>(held * kBarSegments / threshold);
    barZ = 11;
    // The bound is inclusive, so even with no stars held one segment is drawn and barPoint gets a
    // starting position.
    for (int i = 0; i <= barStart; i++) {
        engine::Sprite* segment = engine::Sprite::create(kBarSegment);
        float x = kBarX + i * segment->getContentSize().width;
        segment->setPosition(x, yOffset + kBarY);
        addChild(segment, 11);
        // Kept without yOffset, which progressBarIncrement adds when it places the next segment.
        barPoint = engine::Vec2(x, kBarY);
    }
    barTarget = earned * kBarSegments / threshold;
    barCounter = 0;
    schedule(&GameOverLayer::progressBarIncrement, 0.05f);
}

// Adds the round's stars and raises the level when the threshold is met exactly or passed. At
// level 2 with 200 held and 600 earned, 800 reaches 250, so the level becomes 3 and 550 stars
// remain. That is more than the 375 level 3 asks for, but the next level has to wait for the next
// results screen.
void GameOverLayer::settleStars(int earned) {
    GameScene* g = game();
    int level = g->global_CurrentLevel;
    int threshold = thresholdFor(level);
    int held = g->global_CurrentLevelStarCount + earned;
    if (held < threshold) {
        g->global_CurrentLevelStarCount = held;
        return;
    }
    CallFlurryLogJni(formatInt("Level %d Cleared", level).c_str());
    engine::log("------ at LEVEL CLEAR GameScene::sharedScene()->global_CurrentLevel : %d", level);
    // One level per results screen; the rest is carried over whole.
    levelRaised = true;
    g->global_CurrentLevel = level + 1;
    g->global_CurrentLevelStarCount = held - threshold;
    // A second way to the bonuses that unlockByUsage grants. Exact matches are enough because the
    // level rises one at a time and cannot jump over a case.
    switch (g->global_CurrentLevel) {
        case 12: g->global_TimerBonus = true; break;
        case 18: g->global_StarBonus = true; break;
        case 25: g->global_SplashBonus = true; break;
        case 32: g->global_DestroyerBonus = true; break;
        default: break;
    }
    bricksReward = bricksForLevel(g->global_CurrentLevel);
    g->global_GoldBricks += bricksReward;
}

// Runs after settleStars, so the bricks and coins shown already include this round's reward.
void GameOverLayer::addLabels(int earned) {
    GameScene* g = game();
    addChild(makeLabel(formatInt("%d", bricksReward), 15, kPurple, 306.95f, yOffset + 278.95f), 11);
    addChild(makeLabel(formatInt("%d", g->global_GoldBricks), 15, kYellow, 89.4f, yOffset + 692.75f),
             11);
    engine::Label* coins =
        makeLabel(formatInt("%d", g->global_TotalCoins), 15, kYellow, 259.4f, yOffset + 692.75f);
    addChild(coins, 11);
    // Kept for takePowerUp; showPurchasePowerPopup replaces it with the label of its own popup.
    coinsLabel = coins;
    if (g->global_InfiniteLife) {
        // Not handed to the lives regeneration, which would write "x N" over the sign.
        engine::Label* infinite = makeLabel("8", 15, kYellow, 429.8f, yOffset + 692.75f);
        // A quarter turn lays the 8 on its side, where it reads as an infinity sign.
        infinite->setRotation(90);
        addChild(infinite, 11);
    } else {
        engine::Label* lives =
            makeLabel(formatInt("x %d", g->global_Life), 15, kYellow, 429.8f, yOffset + 692.75f);
        addChild(lives, 11);
        g->livesLabel = lives;
    }
    addChild(makeLabel(formatInt("%d", g->lastRoundScore), 17, kBlack, 229.77f, yOffset + 384.92f),
             11);
    addChild(makeLabel(formatInt("Highscore : %d", g->global_HighScore), 17, kPurple, 229.77f,
                       yOffset + 344.92f),
             11);
    addChild(makeLabel(formatInt("%d", earned), 17, kPurple, 199.85f, yOffset + 278.95f), 11);
}

void GameOverLayer::addButtons() {
    struct Row {
        const char *normal, *pressed;
        float x, y;
        void (GameOverLayer::*fn)(engine::Ref*);
    };
    const Row rows[] = {
        {"play2btn.png", "play2_ro.png", 346, 197, &GameOverLayer::onRetryGame},
        {"menu_btn.png", "menu_ro.png", 115, 191, &GameOverLayer::onMainMenu},
        {"inventory_btn.png", "inventory_ro.png", 231, 138, &GameOverLayer::onInventory},
        {"Fshare1_btn.png", "Fshare1_ro.png", 72, 55, &GameOverLayer::onFacebookShare},
        {"twt_btn.png", "twt_ro.png", 157, 45, &GameOverLayer::onTwitterShare},
        {"shop_btn.png", "shop_ro.png", 439, 55, &GameOverLayer::onInappPurchase},
        {"coinsPlus.png", "coinsPlus.png", 74, 693, &GameOverLayer::onInappPurchase},
        {"starPlus.png", "starPlus.png", 247, 693, nullptr},
        {"life.png", "life.png", 417, 691, &GameOverLayer::onInAppPurchaseFromLife},
    };
    for (const Row& r : rows) {
        engine::MenuHandler h;
        // A row without a function keeps an empty handler, so its picture is shown as a button
        // with no action.
        if (r.fn) h = engine::handler(this, r.fn);
        popups::addButton(this, engine::ImageButton::fromFrames(r.normal, r.pressed, h), r.x,
                          yOffset + r.y, 9);
    }
}

// Each call wraps the bar, finishes or adds one step. The wrap is tested first, so a raised level
// cannot finish without it. At level 2 with 200 held and 100 earned, barStart is 64 and barTarget
// 32. After 16 steps 64 + 16 reaches 80 and the bar wraps; the 50 stars left over give 50 * 80 /
// 375 = 10 more steps at level 3.
void GameOverLayer::progressBarIncrement(float) {
    bool reached = barCounter >= barTarget;
    // Rounded down, the held and earned 80ths can end short of the bar's end
    // although the stars cleared the level: a raised level always wraps.
    if (levelRaised && !barWrapped && (reached || barCounter + barStart >= kBarSegments)) {
        if (!reached) engine::log("animateProgressBarValueToReach : %d", barTarget);
        wrapBar();
        return;
    }
    if (reached) {
        unschedule(&GameOverLayer::progressBarIncrement);
        engine::log("progress bar over................... 111111111111111");
        // After a level-up the buttons stay off through the popup, and LevelUpDigDone turns them
        // on.
        buttonsEnabled = false;
        if (levelUpReached) {
            showLevelPopup();
        } else {
            buttonsEnabled = true;
            // All shown: what another round shows is next.
            game()->decodeAhead(GameScene::Next::RoundOrMenu);
        }
        return;
    }
    engine::log("animateProgressBarValueToReach : %d", barTarget);
    barCounter += 1;
    // The new level's bar fills from its own start, so its cap counts from zero.
    float start = barWrapped ? 0 : barStart;
    // Past the cap the counter goes on to its target but no segment is added, which keeps the
    // drawing inside the bar's background.
    if (barCounter + start < kBarCap) {
        engine::log("normal progress bar animateCounter %d", barCounter);
        engine::Sprite* segment = engine::Sprite::create(kBarSegment);
        float x = barPoint.x + segment->getContentSize().width;
        segment->setPosition(x, barPoint.y + yOffset);
        addChild(segment, barZ);
        barPoint = engine::Vec2(x, barPoint.y);
    }
}

// The bar starts again for the new level, which the label now shows.
void GameOverLayer::wrapBar() {
    GameScene* g = game();
    // barWrapped allows a single wrap per screen; levelUpReached makes the finished bar lead to
    // the popup.
    levelUpReached = barWrapped = true;
    levelLabel->setString(formatInt("%d", g->global_CurrentLevel));
    engine::log("next progress bar animateCounter %d current level : %d", barCounter,
                g->global_CurrentLevel);
    barCounter = 0;
    // Segments move from layer 11 to 13, and the new background goes in at 12. It covers the old
    // segments and lies under the new ones.
    barZ += 2;
    barPoint = engine::Vec2(kBarX, kBarY);
    // The rest can exceed the new threshold: 550 stars at level 3 give 550 * 80 / 375 = 117 steps.
    // The bar then stops growing at the cap while the count runs out.
    barTarget = g->global_CurrentLevelStarCount * kBarSegments / thresholdFor(g->global_CurrentLevel);
    engine::Sprite* barBg = engine::Sprite::create(kBarBackground);
    barBg->setPosition(249.75f, yOffset + kBarY);
    barBg->setScaleX(1.1f);
    addChild(barBg, 12);
}

// The popup and the number on it run the same 2.5 s sequence of growing, holding and fading. The
// number's sequence carries the call to LevelUpDigDone, so removing that label early would leave
// buttonsEnabled false. The faded popup stays in the layer, transparent, until the children are
// removed.
void GameOverLayer::showLevelPopup() {
    engine::Sprite* popup = engine::Sprite::create("level_popup.png");
    popup->setPosition(240, yOffset + 400);
    popup->setScale(0.1f);
    addChild(popup, 125, 101);
    engine::Label* level =
        makeLabel(formatInt("%d", game()->global_CurrentLevel), 50, kYellow, 190, 140);
    level->setScale(0.1f);
    popup->addChild(level, 126, 999);
    popup->runAction(engine::Sequence::create({engine::ScaleTo::create(0.5f, 1.0f),
                                               engine::DelayTime::create(1.5f),
                                               engine::FadeOut::create(0.5f)}));
    level->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, 1.0f), engine::DelayTime::create(1.5f),
         engine::FadeOut::create(0.5f), engine::CallFunc::create(this, &GameOverLayer::LevelUpDigDone)}));
}

// The end of the level-up path, matching what progressBarIncrement does when no level was gained.
void GameOverLayer::LevelUpDigDone() {
    if (bricksReward > 0) {
        playEffect(kStarSound);
        m9Animation* effect = m9Animation::create();
        effect->createAnimation("icon00", 28, 0.02f, 1);
        effect->setPosition(150, yOffset + 487.8f);
        addChild(effect, 50);
    }
    buttonsEnabled = true;
    game()->decodeAhead(GameScene::Next::RoundOrMenu);
}

void GameOverLayer::addFullMeter() {
    engine::Sprite* full = engine::Sprite::create("LIFE_meter_Full.png");
    full->setPosition(417.5f, yOffset + 657);
    full->setScale(0.8f);
    addChild(full, 51, 112);
}

// Recalculates the lives every second while there are fewer than 10. The count is tested before
// the recalculation, so a life that fills it shows the full meter one tick later. The timer stops
// itself first, so the meter is added once.
void GameOverLayer::tick(float) {
    engine::log("tick called");
    if (game()->global_Life < 10) {
        game()->CalculateLivesAccordingToStoredTime();
        return;
    }
    engine::log("Life FULL");
    unschedule(&GameOverLayer::tick);
    addFullMeter();
}

void GameOverLayer::onRetryGame(engine::Ref*) {
    if (!acceptsPresses()) return;
    game()->playButtonSound();
    // The labels and share messages use lastRoundScore, so clearing this does not change them.
    roundState()->roundScore = 0;
    game()->writeGameData();
    // The cases go from most to least urgent: no lives, then one or two, then the offer of
    // power-ups if any is unlocked. With three or more lives and nothing unlocked, the round
    // starts directly.
    int lives = popups::livesForPlay();
    if (lives <= 0) {
        showLifeOverPopup();
    } else if (lives <= 2) {
        showLifeLessPopup();
    } else if (popups::anyUnlocked()) {
        showPurchasePowerPopup();
    } else {
        roundState()->inputEnabled = true;
        // Actions and timers end before the children go; a later tick could otherwise add the full
        // meter to the emptied layer.
        stopAllActions();
        unscheduleAllSelectors();
        removeAllChildren(true);
        game()->addGameLayer(nullptr);
    }
}

// Shared by the menu button, which checks acceptsPresses first, and the back key, which does not.
// After removeFromParent it works through game() and uses no member, as the layer may be gone.
void GameOverLayer::leaveToMenu() {
    unschedule(&GameOverLayer::tick);
    game()->playButtonSound();
    removeFromParent(true);
    game()->addMenuLayer(nullptr);
    game()->writeGameData();
}

void GameOverLayer::onMainMenu(engine::Ref*) {
    if (acceptsPresses()) leaveToMenu();
}

// The record is settled before the bar moves, so leaving early loses nothing.
void GameOverLayer::backKeyPressed() { leaveToMenu(); }

void GameOverLayer::onInventory(engine::Ref*) {
    if (!acceptsPresses()) return;
    // This layer stays as the parent of the screen that replaces its children, so tick has to stop
    // or it could draw the full meter over that screen. Both ways into the store do the same.
    unschedule(&GameOverLayer::tick);
    removeAllChildren(true);
    addChild(InventoryLayer::create());
}

void GameOverLayer::onInappPurchase(engine::Ref*) {
    if (!acceptsPresses()) return;
    unschedule(&GameOverLayer::tick);
    game()->playButtonSound();
    removeAllChildren(true);
    addChild(InappPurchaseLayer::create());
}

void GameOverLayer::onFacebookShare(engine::Ref*) {
    if (!acceptsPresses()) return;
    char message[300];
    shareMessage(game()->lastRoundScore, message);
    CallFlurryLogJni("Facebook");
    CallPostOnFacebookJni("Gloamhollow", hostLink("web").c_str(), message);
    game()->playButtonSound();
}

void GameOverLayer::onTwitterShare(engine::Ref*) {
    if (!acceptsPresses()) return;
    char message[300];
    shareMessage(game()->lastRoundScore, message);
    game()->playButtonSound();
    CallFlurryLogJni("Twitter");
    CallPostOnTwitterJni(message);
}

// The popups of play again.

void GameOverLayer::showLifeOverPopup() {
    popupOpen = true;
    // The middle handler is empty because there is no life to play with; showLifeLessPopup passes
    // onPlayFromPopUp in that place.
    popups::addLifeOverPopup(this, yOffset, popups::kResults,
                             {engine::handler(this, &GameOverLayer::onInAppPurchaseFromPopUpLife), {},
                              engine::handler(this, &GameOverLayer::onClosePopUp)});
}

void GameOverLayer::showLifeLessPopup() {
    popupOpen = true;
    popups::addLifeLessPopup(this, yOffset,
                             {engine::handler(this, &GameOverLayer::onInAppPurchaseFromPopUpLife),
                              engine::handler(this, &GameOverLayer::onPlayFromPopUp),
                              engine::handler(this, &GameOverLayer::onClosePopUp)});
}

void GameOverLayer::showPurchasePowerPopup() {
    popupOpen = true;
    // The back key would go straight to leaveToMenu, which does not look at popupOpen. No close
    // handler is passed for this popup either; playing is the way on.
    setBackKeyEnabled(false);
    coinsLabel = popups::addPowerPopup(this, yOffset, popups::kResults,
                                       engine::handler(this, &GameOverLayer::onUsePowerUps),
                                       engine::handler(this, &GameOverLayer::onPlayFromPopUp),
                                       useButtons);
}

void GameOverLayer::onUsePowerUps(engine::Ref* sender) {
    int n = popups::senderTag(sender);
    // takePowerUp can return null, and then the previous powerAnimation is kept.
    if (m9Animation* anim =
            popups::takePowerUp(this, n, yOffset, popups::kResults, coinsLabel.get()))
        powerAnimation = anim;
}

// The same start as in onRetryGame, but without its check of the lives. The save comes first,
// before the layer is emptied.
void GameOverLayer::onPlayFromPopUp(engine::Ref*) {
    game()->writeGameData();
    roundState()->inputEnabled = true;
    stopAllActions();
    unscheduleAllSelectors();
    removeAllChildren(true);
    game()->addGameLayer(nullptr);
}

void GameOverLayer::onClosePopUp(engine::Ref*) {
    popupOpen = false;
    // One handler closes either life popup, so it looks for the first tag of each range before
    // removing that range.
    if (getChildByTag(200)) popups::removeTagged(this, 200, 205);
    if (getChildByTag(300)) popups::removeTagged(this, 300, 304);
}

void GameOverLayer::onInAppPurchaseFromPopUpLife(engine::Ref* sender) {
    // The popup counts as closed before the press is passed on, because onInAppPurchaseFromLife
    // tests acceptsPresses.
    popupOpen = false;
    onInAppPurchaseFromLife(sender);
}

void GameOverLayer::onInAppPurchaseFromLife(engine::Ref*) {
    if (!acceptsPresses()) return;
    unschedule(&GameOverLayer::tick);
    game()->playButtonSound();
    // Set before the store is created, and on this route alone: onInappPurchase opens the same
    // store without it.
    game()->storeFromLives = true;
    removeAllChildren(true);
    addChild(InappPurchaseLayer::create(), 100);
}

// The qualified name calls the free function in popups rather than this method again.
void GameOverLayer::popupsShown(std::set<std::string>& out) const { popups::popupsShown(this, out); }
