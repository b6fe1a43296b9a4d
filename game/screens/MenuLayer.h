// The main menu: the player's counters, the life meter with the countdown to
// the next life, fog and blinking eyes, and the buttons into a round (through
// the life and power-up popups), the sub-screens, the store and the social
// links. The back key opens the quit confirmation.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class m9Animation;

class MenuLayer : public engine::Layer, public GameScreen {
public:
    // The life and power-up popups over this screen.
    void popupsShown(std::set<std::string>& out) const override;
    static MenuLayer* create();
    void initLayer();

    void tick(float dt);
    // A zero-padded number, one label per character (countdown tags 20..31).
    void DrawTime(int value, int digits, int x, int y);
    void addFofAnim(int y);
    void addFogAnim(float dt);

    void playEffect(engine::Ref* sender);
    void effectEnd();
    void onPlay(engine::Ref* sender);
    void onSettings(engine::Ref* sender);
    void onHelp(engine::Ref* sender);
    void onAbout(engine::Ref* sender);
    void onInventory(engine::Ref* sender);
    void onInAppPurchase(engine::Ref* sender);
    void onInAppPurchaseFromLife(engine::Ref* sender);
    void onFacebook(engine::Ref* sender);
    void onTwitter(engine::Ref* sender);
    void backKeyPressed() override;

    // The popups before a round.
    void showLifeOverPopup();
    void showLifeLessPopup();
    void showPurchasePowerPopup();
    void onUsePowerUps(engine::Ref* sender);
    void onPlayFromPopUp(engine::Ref* sender);
    void onClosePopUp(engine::Ref* sender);
    void onInAppPurchaseFromPopUpLife(engine::Ref* sender);

    bool subScreenOpen = false;
    bool popupOpen = false;
    float yOffset = 0;
    int fogTicks = 0;
    engine::Weak<engine::Sprite> eyeSprites[3];
    engine::Label* coinsLabel = nullptr;
    engine::Weak<engine::Label> colonLabel;
    engine::Weak<m9Animation> dustAnimation;
    engine::Weak<engine::ImageButton> useButtons[4];   // by power-up number - 1
    engine::Weak<engine::Label> popupCoinsLabel;
    engine::Weak<m9Animation> powerAnimation;

private:
    // No popup, sub-screen, transition or quit confirmation.
    bool isIdle() const;
    // Stops the countdown and the fog before the menu is left.
    void stopSchedules();
    void loadSheet(const char* image, const char* plist, int tag);
    void addButtons();
    void addCounters();
    void addLives();
    void addFullMeter(int z, int tag);
    void addFog(float y, float toY, float seconds);
    void startRound();
};
