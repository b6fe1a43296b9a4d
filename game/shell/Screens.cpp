#include "game/shell/Screens.h"

#include "game/shell/GameScene.h"

namespace gamescreens {

namespace {

void walk(const engine::Node* n, std::set<std::string>* names, std::map<std::string, int>* counts) {
    if (auto* screen = dynamic_cast<const GameScreen*>(n)) {
        if (names) {
            names->insert(n->className());
            screen->popupsShown(*names);
        }
        if (counts) ++(*counts)[n->className()];
    }
    for (const engine::Node* child : n->getChildren()) walk(child, names, counts);
}

}  // namespace

std::set<std::string> shown() {
    std::set<std::string> out;
    engine::Scene* scene = engine::Director::get().runningScene();
    if (!scene) return out;
    if (GameScene* game = GameScene::sharedScene(); game && game->splashShown()) out.insert("Splash");
    walk(scene, &out, nullptr);
    return out;
}

std::map<std::string, int> counts() {
    std::map<std::string, int> out;
    if (engine::Scene* scene = engine::Director::get().runningScene()) walk(scene, nullptr, &out);
    return out;
}

const std::vector<std::string>& all() {
    static const std::vector<std::string> screens = {
        "Splash",         "MenuLayer",          "InGameMainLayer",   "PauseLayer",
        "GameOverLayer",  "SettingLayer",       "backBuutonCallLayer", "InventoryLayer",
        "InappPurchaseLayer", "InstructionsLayer", "AboutLayer",     "LifeLessPopup",
        "LifeOverPopup",  "PowerUpPopup",
    };
    return screens;
}

}  // namespace gamescreens
