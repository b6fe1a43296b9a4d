#include "game/shell/MySingleton.h"

MySingleton* MySingleton::sharedGameManager() {
    // Made on first use and kept for the life of the process.
    static MySingleton* instance = new MySingleton();
    return instance;
}
