// Driving the screens around a round: a saved record to start from, the
// menu's play button, a round brought to the point where play starts, and
// looking children up by tag.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/board/InGameMainLayer.h"
#include "game/screens/GameOverLayer.h"
#include "game/screens/MenuLayer.h"
#include "game/screens/PauseLayer.h"
#include "tests/game/fixture.h"

namespace screenstest {

// Button centres at the design size 480 x 800.
constexpr float kPlayX = 250, kPlayY = 413;
constexpr float kPopupPlayX = 240, kLifeLessPlayY = 170, kPowerPlayY = 145.95f;
constexpr float kCloseX = 435, kCloseY = 653;
constexpr float kUseX = 355;
constexpr float kUseY[4] = {525.6f, 412.6f, 299.6f, 186.6f};

inline std::vector<engine::Node*> tagged(engine::Node* parent, int first, int last = -1) {
    if (last < 0) last = first;
    std::vector<engine::Node*> out;
    if (!parent) return out;
    for (engine::Node* child : parent->getChildren())
        if (child->getTag() >= first && child->getTag() <= last) out.push_back(child);
    return out;
}

// The direct children of parent that are sprites made from `image`.
inline std::vector<engine::Node*> withImage(engine::Node* parent, const std::string& image) {
    std::vector<engine::Node*> out;
    for (engine::Node* child : parent->getChildren())
        if (child->imageName() == image && !dynamic_cast<engine::Menu*>(child)) out.push_back(child);
    return out;
}

// The direct children of parent that are sprites made from the frame.
inline std::vector<engine::Node*> withFrame(engine::Node* parent, const std::string& frame) {
    std::vector<engine::Node*> out;
    for (engine::Node* child : parent->getChildren())
        if (child->frameName() == frame && !dynamic_cast<engine::Menu*>(child)) out.push_back(child);
    return out;
}

inline engine::Label* labelWithText(engine::Node* parent, const std::string& text) {
    for (engine::Node* child : parent->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child); l && l->getString() == text) return l;
    return nullptr;
}

class ScreensFixture : public GameFixture {
protected:
    // A saved record past the first rounds (no instruction pages), with the
    // lives reference at the launch time so nothing regenerates by itself.
    void seed(int lives, std::map<std::string, int> ints = {},
              std::map<std::string, bool> bools = {}) {
        std::map<std::string, int64_t> all = {{"GameRounds", 10}, {"CurrentLevel", 1}, {"Life", lives},
                                          {"StartTime", static_cast<int>(kClockStart)}};
        for (auto& [k, v] : ints) all[k] = v;
        writeStore(all, bools);
    }

    MenuLayer* menu() { return find<MenuLayer>(); }
    PauseLayer* pause() { return find<PauseLayer>(); }
    GameOverLayer* results() { return find<GameOverLayer>(); }
    InGameMainLayer* roundLayer() { return InGameMainLayer::sharedScene(); }

    // The menu's Play: the dust, then the life check.
    void pressPlay() {
        tap(kPlayX, kPlayY);
        wait(1.1);
    }

    // Steps until the round's clock runs (the hint, the drop-in, the captions).
    bool waitForPlay(double seconds = 10) {
        for (int i = 0; i < seconds * 60 && !game()->roundInProgress; ++i) step();
        return game()->roundInProgress && roundLayer();
    }

    // From the menu with no popup in the way: Play, then the round running.
    InGameMainLayer* playRound() {
        pressPlay();
        EXPECT_TRUE(waitForPlay()) << "the round did not start";
        return roundLayer();
    }

    int effectsPlayed(const std::string& name) {
        int n = 0;
        for (const engine::AudioCall& c : audio().calls())
            if (c.call == "playEffect" && c.name == name) ++n;
        return n;
    }

    int hostCallsTo(const std::string& method, const std::string& firstArg = {}) {
        int n = 0;
        for (const HostCall& c : hostCalls())
            if (c.method == method && (firstArg.empty() || (!c.args.empty() && c.args[0] == firstArg)))
                ++n;
        return n;
    }
};

}  // namespace screenstest
