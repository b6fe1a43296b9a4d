// The round state that the board and the screens around a round share.
#pragma once

class MySingleton {
public:
    static MySingleton* sharedGameManager();

    int roundScore = 0;
    bool inputEnabled = true;
    int roundMatchCount = 0;
    bool playFromMenu = false;
    bool backOverlayOpen = false;
    bool quitPopupOpen = false;
    bool menuBusy = false;

    // Back to the values at first use (tests start every case from here).
    void reset() { *this = MySingleton(); }
};
