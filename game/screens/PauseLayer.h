// The pause screen over a round: resume, sound on/off, main menu, retry (a
// new round through the life and power-up popups, or the main menu when no
// life is left). The back key resumes. While the screen is up the round layer
// and everything on it stay frozen and the board takes no input, also when a
// popup or the store is over this screen, until a new round starts.
#pragma once
#include "game/shell/Screens.h"
#include "engine/engine.h"

class m9Animation;

class PauseLayer : public engine::Layer, public GameScreen {
public:
    // The life and power-up popups over this screen.
    void popupsShown(std::set<std::string>& out) const override;
    static PauseLayer* create();
    void initLayer();

    void blinkEyeFunction();
    void onPlay(engine::Ref* sender);
    void onSettings(engine::Ref* sender);
    void onMainMenu(engine::Ref* sender);
    void onRetry(engine::Ref* sender);
    void backKeyPressed() override;
    // Start resumes, as the back key does; with a popup up it presses the
    // popup's focused button instead.
    bool keyPressed(engine::Key key) override;

    // The popups of the retry button.
    void showLifeLessPopup();
    void showPurchasePowerPopup();
    void onPlayFromLifeLessPopUp(engine::Ref* sender);
    void onPlayFromPopUp(engine::Ref* sender);
    void onUsePowerUps(engine::Ref* sender);
    void onClosePopUp(engine::Ref* sender);
    void onInAppPurchaseFromPopUpLife(engine::Ref* sender);

    engine::Menu* soundMenu = nullptr;
    bool subScreenOpen = false;
    // Weak: the store empties this screen while the blink may still be pending.
    engine::Weak<engine::Sprite> eyeSprite;
    float yOffset = 0;
    bool popupOpen = false;
    engine::Weak<engine::ImageButton> useButtons[4];   // by power-up number - 1
    engine::Weak<m9Animation> powerAnimation;
    engine::Weak<engine::Label> popupCoinsLabel;

private:
    bool acceptsPresses() const { return !subScreenOpen && !popupOpen; }
    // Back to the round: chain glows gone, the visible tiles at scale 1.
    void resumeRound();
    void addSoundButton(float x, float y);
    // Clears the power-ups paid for the abandoned round.
    static void clearChoices();
    // The round layer and its whole tree: no timer or action advances.
    static void setRoundFrozen(bool frozen);
    void startNewRound();
};
