// The game's side of the application shell: launch, background, foreground
// and teardown notifications from whoever hosts the game (the desktop window,
// the headless driver, a test).
#pragma once

class AppDelegate {
public:
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
};
