/*
 * Starts the game's scene at 60 frames a second and passes background and foreground notices on to
 * the GameScene while one exists. Without one, the director's animation and the music are stopped
 * and restarted here.
 */
#include "game/shell/AppDelegate.h"

#include "engine/engine.h"
#include "game/shell/GameScene.h"

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::get();
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(GameScene::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    if (GameScene* game = GameScene::sharedScene()) {
        game->enterBackground();
        return;
    }
    engine::Director::get().stopAnimation();
    engine::Director::get().audio().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    if (GameScene* game = GameScene::sharedScene()) {
        // GameScene restarts animation and music itself, then puts up the pause if a round was
        // running, so the plain restart below is skipped.
        game->enterForeground();
        return;
    }
    engine::Director::get().startAnimation();
    engine::Director::get().audio().resumeBackgroundMusic();
}

void AppDelegate::applicationWillTerminate() {
    engine::Director::get().audio().end();
}
