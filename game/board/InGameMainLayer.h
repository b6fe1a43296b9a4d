// The round: the layer that holds the board and its heads-up display, takes
// the touches, runs the clock, makes and fires the special tiles and ends the
// round with the hand-over to the results screen.
//
// The board is board[column][row]: columns 0..6 left to right, rows 0..8
// bottom to top, row 8 the hidden row of spare tiles. A null cell is empty.
// The layer's child list owns the tiles; board only points at them.
//
// Split over several files:
//   InGameMainLayer.cpp            setup, drop-in, ready/go, shared tile helpers
//   InGameMainLayerTouch.cpp       the touch handlers, chain clearing, scoring
//   InGameMainLayerGravity.cpp     DroppingTiles, addTiles, tileUnloadCounter
//   InGameMainLayerClock.cpp       countDown, move search, combo, insane mode, time-up
//   InGameMainLayerPowerTiles.cpp  making and firing the special tiles
//   InGameMainLayerHelp.cpp        instructions, round hint, pause and back key
//   InGameMainLayerKeys.cpp        the board cursor of keyboard and gamepad
#pragma once
#include "game/shell/Screens.h"
#include <string>
#include <vector>
#include "engine/engine.h"

class Box;

class InGameMainLayer : public engine::Layer, public GameScreen {
public:
    static InGameMainLayer* initGame();
    // The current round layer; null when none exists.
    static InGameMainLayer* sharedScene();
    InGameMainLayer();
    ~InGameMainLayer() override;

    static constexpr int kColumns = 7;
    static constexpr int kRows = 9;          // row 8 is hidden
    static constexpr int kVisibleRows = 8;
    static constexpr int kRoundTicks = 60;

    // ---- Setup and drop-in (InGameMainLayer.cpp) ----
    void initLayer();
    void loadGridforPlay(engine::Ref* sender);
    void tileLoadCounter();
    void loadGameStartAlert();
    void loadGoTextMsg();
    void loadActualGame();
    // Rows 0..7 visible, row 8 hidden.
    void VisibilityFalse();

    // Shared tile helpers (InGameMainLayer.cpp).
    // Centre of a cell for a tile of that size.
    engine::Vec2 cellPosition(int column, int row, engine::Size tileSize) const;
    // A new tile of that kind name in the cell: placed at the cell centre, its
    // character animation centred on it, added to the layer at z and stored
    // in the board (the cell must be empty or about to be overwritten).
    Box* placeTile(const std::string& name, int column, int row, int z = 0);
    // Removes the cell's tile from the layer with clean-up and empties the cell.
    void removeTile(int column, int row);
    // The one-shot blast animation at a point (truncated to whole points).
    void addBurst(engine::Vec2 position);
    // One of "red", "grey", "brown", "purple" from one random draw.
    static const char* randomColourName();

    // ---- Touch (InGameMainLayerTouch.cpp) ----
    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;
    // Clears the selection: a cut-off gesture leaves no chain behind.
    void touchesCancelled(const std::vector<engine::Touch*>& touches) override;
    // Drops the gesture in progress (tiles back to scale 1, glows removed,
    // counters cleared); chainKind and lastCell stay. Safe to call any time.
    void abandonGesture();
    // A pause screen went up over the gesture: it is over, and the finger's
    // moves and lift count for nothing.
    void cutOffGesture();
    // A point (layer space) over the board's touch area: a gesture that
    // leaves it is cancelled.
    bool insideTouchArea(engine::Vec2 p) const;
    void ScoreValue();

    // ---- Gravity (InGameMainLayerGravity.cpp) ----
    void DroppingTiles();
    void addTiles(int column, int row);
    void tileUnloadCounter();

    // ---- Clock, combo, insane mode, time-up (InGameMainLayerClock.cpp) ----
    void countDown(float dt);
    void checkgridIsBlockd(int second);
    void callJuggle();
    void JuggleGems();
    void extraCountDown(float dt);
    void unloadTimesUpAlert();
    void loadGameOverTransition();
    // The combo bookkeeping of a touch end, before the drop (success or not).
    void comboAfterMove(bool successful);
    // Super bonus, combo clock and the insane check, after the generators.
    void comboAfterDrop();
    void endInsaneMode(const char* line);
    void timeUp();
    void expireBonusTiles();
    // Stars for the round's successful moves; level bonus percentage.
    static int starsForMoves(int moves);
    static int levelBonusPercent(int level);

    // ---- Special tiles (InGameMainLayerPowerTiles.cpp) ----
    void GenerateFiveGemPowerUp();
    void GenerateBomber();
    void GenerateRandomLaneTile();
    void GenerateStarPower();
    void GenerateSameTileRemove();
    void GenerateSpalshPower();
    void GenerateTimerPower();
    void BombBlast(int column, int row);
    void LaneCleanerRow(int column, int row);
    void LaneCleanerCol(int column, int row);
    void StarPower(int column, int row);
    void TimerPower(int column, int row);
    void SameTileRemove(Box* tile);
    void SpalshPower(int column, int row, int kind);
    void SpalshPowerAgain(int column, int row, int kind);
    void SplashPaint(int kind);
    // Touch end, after the chain is cleared and scored: fires each special
    // whose box holds the end point when singleTap is set.
    void fireTappedSpecials(engine::Vec2 point);
    // Touch end, after the drop: the four bonus tiles, super and bomb tiles.
    void generateSpecialTiles();
    // Touch end, near the end: the lane meter step from chainLength.
    void updateLaneMeter();

    // ---- Help and controls (InGameMainLayerHelp.cpp) ----
    void loadInstrctonScreen();
    void onRight(engine::Ref* sender);
    void onLeft(engine::Ref* sender);
    void loadToolTipHelp();
    void unloadToolTipHelp();
    void callPause(engine::Ref* sender);
    void callSoundToggle(engine::Ref* sender);
    void backKeyPressed() override;

    // ---- The board and display ----
    Box* board[kColumns][kRows] = {};
    int gridOriginX = 0, gridOriginY = 0;
    float yOffset = 0;                       // 27 on windows taller than 820
    int tilesLanded = 0;                     // drop-in, then fly-away
    engine::Sprite* background = nullptr;
    engine::Sprite* timerBar = nullptr;
    engine::Sprite* timerBarRed = nullptr;
    // Removed at time-up, so weak.
    engine::Weak<engine::Sprite> insaneEffect1, insaneEffect2;
    engine::Label* scoreLabel = nullptr;
    // Candidate group of the move search; only read within one search.
    std::vector<Box*> hintTiles;

    // ---- The chain ----
    int chainKind = 0;
    int chainLength = 0;
    engine::Vec2 lastCell;                   // x = column, y = row
    bool chainBroken = false;
    bool singleTap = false;
    bool touchActive = false;
    std::vector<engine::Sprite*> chainGlows; // children of this layer
    int lastChainLength = 0;
    int lastMoveSecond = 0;
    int bomberTilesCleared = 0;
    int bombFired = 0, laneFired = 0, starFired = 0, sameTileFired = 0, splashFired = 0,
        timerFired = 0;
    int laneCleared = 0, starCleared = 0, sameCleared = 0, bombCleared = 0;
    // What one touch end fired and cleared, back to none (after each touch
    // end and at the round's start).
    void clearFiredSpecials();
    // The one finger this layer follows; -1 when none.
    int gestureTouchId = -1;

    // ---- Clock, combo, insane mode ----
    int roundSecond = 0;
    int comboCount = 0;
    int comboFirstSecond = 0, comboTenthSecond = 0;
    bool insaneMode = false;
    int insaneIdleTicks = 0;
    engine::Weak<engine::Action> insaneBlink1, insaneBlink2;
    // Set by the 60th tick: from then on the board takes no input at all,
    // whatever re-enables inputEnabled.
    bool roundOver = false;

    // ---- Special tiles ----
    int timerPowerCounter = 0, starPowerCounter = 0, splashPowerCounter = 0,
        sameTilePowerCounter = 0;
    bool timerTileOnBoard = false, splashTileOnBoard = false, starTileOnBoard = false,
         sameTileTileOnBoard = false;
    int timerTileBornAt = 0, splashTileBornAt = 0, starTileBornAt = 0, sameTileBornAt = 0;
    float laneMeter = 0;
    float laneMeterStep = 0;
    int splashDepth = 0;
    int splashKind = 0;

    // ---- Help screens ----
    int instructionPage = 0;
    engine::Sprite* instructionBackdrop = nullptr;
    engine::Sprite* instructionPage1 = nullptr;
    engine::Sprite* instructionPage2 = nullptr;
    engine::Sprite* instructionPage3 = nullptr;
    engine::Menu* leftArrowMenu = nullptr;
    engine::Menu* rightArrowMenu = nullptr;
    engine::Menu* skipMenu = nullptr;
    engine::Menu* startMenu = nullptr;
    engine::Sprite* hintPicture = nullptr;

    // ---- Keys and gamepad (InGameMainLayerKeys.cpp) ----
    // Once the round runs the board takes the arrows: they move a cursor
    // cell; Press held starts a chain there and moving extends it, release
    // ends it, all as touches of the finger; Start is the back key.
    bool keyPressed(engine::Key key) override;
    void keyReleased(engine::Key key) override;
    bool drawsOwnFocus() const override { return true; }
    // A finger touched: the cursor hides until the next key.
    void hideCursor();
    int cursorColumn = 3, cursorRow = 3;
    bool cursorShown = false;
    bool cursorHeld = false;                 // Press is down: a chain at the cursor
    engine::FocusRing* cursorRing = nullptr; // child of this layer

    // The board takes touches: inputEnabled and the round not over.
    bool takesInput() const;

private:
    void resetRoundState();
    static InGameMainLayer* sharedInstance;
};
