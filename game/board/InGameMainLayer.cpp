// Round setup: music, the life spent, the help screen, then the board fill,
// the drop-in, the ready and go captions and the start of play.
#include "game/board/InGameMainLayer.h"

#include "game/board/Box.h"
#include "game/screens/m9Animation.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"
#include "game/shell/Timer.h"

using namespace engine;

// A plain pointer that owns nothing: initLayer sets it and the destructor clears it.
InGameMainLayer* InGameMainLayer::sharedInstance = nullptr;

static const gamescreens::Listed<InGameMainLayer> listed(30);

InGameMainLayer* InGameMainLayer::initGame() {
    InGameMainLayer* layer = make<InGameMainLayer>();
    layer->initLayer();
    return layer;
}

// Does not create a layer, so callers must handle null before the first round and after the layer
// is gone.
InGameMainLayer* InGameMainLayer::sharedScene() { return sharedInstance; }

InGameMainLayer::InGameMainLayer() = default;

InGameMainLayer::~InGameMainLayer() {
    hintTiles.clear();
    log("InGameMainLayer release");
    unscheduleAllSelectors();
    chainGlows.clear();
    // A new layer may already have registered itself before the old one is destroyed. Clearing the
    // pointer without this test would then lose the new round.
    if (sharedInstance == this) sharedInstance = nullptr;
}

// Prepares the round but deals no tiles: it ends at one of two help screens, and loadGridforPlay
// fills the board later. The shared pointer is set first, so code called from here can already
// reach this layer through sharedScene.
void InGameMainLayer::initLayer() {
    sharedInstance = this;
    log("i m inside GAME");
    Size win = Director::get().winSize();
    // Must be known before the grid and the display are placed, as their heights are all offset by
    // it.
    yOffset = GameScene::tallWindowOffset();
    removeAllChildren(true);

    GameScene* game = GameScene::sharedScene();
    if (game->soundOn) {
        Director::get().audio().stopBackgroundMusic();
        Director::get().audio().playBackgroundMusic("Sounds/MATCH 3 IN-GAME MUSIC FASTER FNL.mp3", true);
    }
    // Play has not begun yet; loadActualGame sets roundInProgress once the "go" caption appears.
    game->pauseShown = false;
    game->roundInProgress = false;
    game->spendLife();

    background = Sprite::create("ingame_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, -5);

    // Round counts 0 to 5 get the full instruction pages and 6 or more only the hint.
    // loadGridforPlay clears playFromMenu, so a replay that does not pass through the menu also
    // gets only the hint.
    if (game->global_GameRounds < 6 && MySingleton::sharedGameManager()->playFromMenu)
        loadInstrctonScreen();
    else
        loadToolTipHelp();
}

// The order of the names is part of the result: the same seed deals another board if they are
// rearranged.
const char* InGameMainLayer::randomColourName() {
    static const char* names[] = {"red", "grey", "brown", "purple"};
    return names[engine::lrand48() % 4];
}

// The grid origin is the centre of cell (0, 0), not its corner. With gridOriginX at 57 and a tile
// 60 points wide, column 2 is centred at 57 + 2 * 60 = 177.
Vec2 InGameMainLayer::cellPosition(int column, int row, Size tileSize) const {
    return {gridOriginX + tileSize.width * column, gridOriginY + tileSize.height * row};
}

// Overwriting an occupied cell replaces only the pointer; the old tile stays a child of the layer.
// Use removeTile first if it should disappear.
Box* InGameMainLayer::placeTile(const std::string& name, int column, int row, int z) {
    Box* tile = Box::box(name, true, true);
    Size size = tile->getContentSize();
    tile->setPosition(cellPosition(column, row, size));
    if (tile->characterAnim) tile->characterAnim->setPosition(size.height / 2, size.width / 2);
    addChild(tile, z);
    board[column][row] = tile;
    return tile;
}

void InGameMainLayer::removeTile(int column, int row) {
    Box* tile = board[column][row];
    if (!tile) return;
    // The cell is emptied before the removal, since that may destroy the tile and the board must
    // not be left pointing at it.
    board[column][row] = nullptr;
    tile->removeFromParent(true);
}

void InGameMainLayer::addBurst(Vec2 position) {
    m9Animation* burst = m9Animation::create();
    burst->createAnimation("Effect/effect0100", 12, 0.03f, 1);
    burst->setAnimPosition(static_cast<int>(position.x), static_cast<int>(position.y));
    addChild(burst);
}

// Deals the board, starts the drop-in, builds the display and resets the round's counters. Play
// does not start here: the last tile to land starts the captions, and these lead to
// loadActualGame.
void InGameMainLayer::loadGridforPlay(Ref* sender) {
    // The instruction screen's pieces.
    for (int tag = 500; tag <= 510; ++tag) removeChildByTag(tag, false);

    MySingleton* round = MySingleton::sharedGameManager();
    round->playFromMenu = false;
    gridOriginX = 57;
    // Truncated to a whole point: an offset of 0 gives 105 and an offset of 27 gives 132.
    gridOriginY = static_cast<int>(yOffset + 105);
    round->roundMatchCount = 0;

    // Every round-start second deals its own board, and the same second the
    // same one (scripts replay).
    engine::seedRand48(static_cast<uint64_t>(static_cast<int64_t>(Timer::getCurrentTimeFromTimer())));
    hintTiles.clear();

    // Draws one colour for each of the 63 cells, column by column and upwards. Changing this
    // order, or drawing a random number before it, changes the board a given second deals.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) placeTile(randomColourName(), c, r);

    // Only the play area drops in; the hidden row waits in place.
    tilesLanded = 0;
    log("drooppping done");
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            Box* tile = board[c][r];
            // The resting place is read before the tile is lifted, because MoveTo needs it as its
            // absolute target.
            Vec2 cell = tile->getPosition();
            tile->setPosition(cell.x, cell.y + 480);
            // Tiles further right and higher up take longer, so the board lands as a diagonal
            // wave: cell (0, 0) needs 0.1 s and cell (6, 7) needs 0.1 + 0.05 * 13 = 0.75 s. Each
            // landing calls tileLoadCounter once.
            tile->runAction(Sequence::create({MoveTo::create(0.1f + 0.05f * (c + r), cell),
                                              CallFunc::create(this, &InGameMainLayer::tileLoadCounter)}));
        }
    }
    log("tile loading done........");

    Size win = Director::get().winSize();
    Sprite* pumpkin = Sprite::create("character_pumpkin.png");
    pumpkin->setPosition(40, yOffset + 610);
    addChild(pumpkin, 13);

    timerBar = Sprite::createWithSpriteFrameName("timer_bar.png");
    timerBarRed = Sprite::createWithSpriteFrameName("timer_bar_red.png");
    for (Sprite* bar : {timerBar, timerBarRed}) {
        bar->setPosition(43, yOffset + 598);
        // Anchored at the left edge and scaled to zero width, so a bar starts empty and grows to
        // the right.
        bar->setAnchorPoint({0, 0});
        bar->setScaleX(0);
        addChild(bar, 12);
    }

    Sprite* effect1 = Sprite::create("insane_effect1.png");
    Sprite* effect2 = Sprite::create("insane_effect2.png");
    for (Sprite* effect : {effect1, effect2}) {
        effect->setPosition(win.width / 2, win.height / 2 - 40);
        effect->setVisible(false);
        addChild(effect, 2);
    }
    insaneEffect1 = effect1;
    insaneEffect2 = effect2;
    GameScene::sharedScene()->decodeAhead(GameScene::Next::InPlay);

    resetRoundState();
    round->backOverlayOpen = false;
    // Must follow the fill, or the spare tiles of row 8 would show above the play area.
    VisibilityFalse();
}

void InGameMainLayer::clearFiredSpecials() {
    bomberTilesCleared = 0;
    bombFired = laneFired = starFired = sameTileFired = splashFired = timerFired = 0;
    laneCleared = starCleared = sameCleared = bombCleared = 0;
}

// Leaves tilesLanded alone, because the drop-in is already under way when this runs and is
// counting on it.
void InGameMainLayer::resetRoundState() {
    chainKind = chainLength = 0;
    lastCell = {0, 0};
    chainBroken = singleTap = touchActive = false;
    lastChainLength = lastMoveSecond = 0;
    clearFiredSpecials();
    gestureTouchId = -1;

    roundSecond = 0;
    comboCount = comboFirstSecond = comboTenthSecond = 0;
    insaneMode = false;
    insaneIdleTicks = 0;
    roundOver = false;

    timerPowerCounter = starPowerCounter = splashPowerCounter = sameTilePowerCounter = 0;
    timerTileOnBoard = splashTileOnBoard = starTileOnBoard = sameTileTileOnBoard = false;
    timerTileBornAt = splashTileBornAt = starTileBornAt = sameTileBornAt = 0;
    laneMeter = laneMeterStep = 0;
    splashDepth = splashKind = 0;
}

void InGameMainLayer::tileLoadCounter() {
    // 56 is 7 columns by 8 visible rows; the hidden row does not move and so is not counted. The
    // equality test starts the captions exactly once per drop-in, and a change of board size must
    // change this number too.
    if (++tilesLanded == 56) loadGameStartAlert();
}

void InGameMainLayer::loadGameStartAlert() {
    Size win = Director::get().winSize();
    Sprite* ready = Sprite::createWithSpriteFrameName("ready_text.png");
    ready->setPosition(win.width / 2, win.height / 2);
    ready->setScale(1.3f);
    // The caption fades in and out over 0.9 s before loadGoTextMsg runs.
    ready->runAction(Sequence::create({FadeIn::create(0.2f), FadeOut::create(0.7f),
                                       CallFunc::create(this, &InGameMainLayer::loadGoTextMsg)}));
    addChild(ready, 100, 50);
}

void InGameMainLayer::loadGoTextMsg() {
    Size win = Director::get().winSize();
    Sprite* go = Sprite::createWithSpriteFrameName("go_text.png");
    go->setScale(1.3f);
    go->setPosition(win.width / 2, win.height / 2);
    // loadActualGame comes first in the sequence, so the clock and the controls start as the
    // caption appears and not 0.7 s later when it has faded.
    go->runAction(Sequence::create({CallFunc::create(this, &InGameMainLayer::loadActualGame),
                                    FadeIn::create(0.2f), FadeOut::create(0.5f)}));
    addChild(go, 100, 50);
}

// A menu as large as its one frame, as the round's buttons are made.
static Menu* frameMenu(const std::string& normal, const std::string& pressed, MenuHandler h) {
    Menu* menu = Menu::create(ImageButton::fromFrames(normal, pressed, std::move(h)));
    // If the frame is not in the cache the menu keeps the size it was created with.
    if (const SpriteFrame* frame = SpriteFrameCache::get().frame(normal))
        menu->setContentSize(frame->originalSize);
    return menu;
}

// Starts play: display, saved round count, clock, then input. It must run once per round, as each
// call adds another label and two menus and raises the count.
void InGameMainLayer::loadActualGame() {
    GameScene* game = GameScene::sharedScene();
    game->roundInProgress = true;

    scoreLabel = Label::create("0", "arial", 24);
    scoreLabel->setColor({255, 255, 255});
    scoreLabel->setPosition(61, yOffset + 695);
    addChild(scoreLabel, 5);

    Menu* pause = frameMenu("pause_btn.png", "pause_ro.png", handler(this, &InGameMainLayer::callPause));
    pause->setPosition(433, yOffset + 690);
    addChild(pause, 5);

    // The plate behind the score is also a button, which toggles the sound. It sits at z 0 so the
    // label at z 5 stays readable on it.
    Menu* plate = frameMenu("score_bg.png", "score_bg.png", handler(this, &InGameMainLayer::callSoundToggle));
    plate->setPosition(71, yOffset + 695);
    addChild(plate, 0);

    MySingleton::sharedGameManager()->roundScore = 0;
    // The saved data is read just before the count is raised and written straight after, so a
    // round counts from the moment play starts, even if it is left early.
    game->readGameData();
    game->global_GameRounds += 1;
    game->writeGameData();

    // The first tick comes one second from now, so the time spent on help screens, drop-in and
    // "ready" costs the player nothing.
    schedule(&InGameMainLayer::countDown, 1.0f);
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    setKeysEnabled(true);
}

// Sets both states, so a tile that has moved down from row 8 becomes visible on the next call.
// Empty cells are skipped.
void InGameMainLayer::VisibilityFalse() {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (board[c][r]) board[c][r]->setVisible(r < kVisibleRows);
}

bool InGameMainLayer::takesInput() const {
    return MySingleton::sharedGameManager()->inputEnabled && !roundOver;
}
