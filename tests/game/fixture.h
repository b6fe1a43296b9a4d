// The game on the headless engine: a fresh engine (engine::resetEngine), a
// temporary data directory, recording audio, the headless program's
// recording host, the driver's stepped wall clock and the built asset pack
// for every test. Drive it with launch(), step(), tap() and friends and
// read the fields and the node tree.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/stepped_clock.h"
#include "engine/engine.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

// One call the game made into the host.
using HostCall = app::RecordedHostCall;

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr double kClockStart = 1700000000;

    void launch();             // AppDelegate::applicationDidFinishLaunching()
    void launchToMenu();       // launch + wait past the 3 s splash
    void step(int n = 1);      // n director steps of 1/60 s (the wall clock follows)
    void wait(double seconds); // whole steps
    void tap(float x, float y);                // down, step, up, step
    void drag(std::vector<engine::Vec2> pts);  // down at first, a move per point, up at last
    void down(float x, float y);
    void move(float x, float y);
    void up(float x, float y);
    void back();               // back key, then one step

    GameScene* game();         // GameScene::sharedScene()
    MySingleton* round();
    engine::RecordingAudio& audio();
    const std::vector<HostCall>& hostCalls();
    const std::vector<std::string>& logs();
    bool logged(const std::string& line);  // exact line was logged

    template <class T>
    T* find();                 // first node of type T in the running scene, depth first
    template <class T>
    std::vector<T*> findAll();

    engine::SettingsStore& store();
    // Pre-seeds the saved record before launch().
    void writeStore(const std::map<std::string, int64_t>& ints,
                    const std::map<std::string, bool>& bools);

    AppDelegate app_;
    std::string dataDir_;

private:
    template <class T>
    static void collect(engine::Node* node, std::vector<T*>& out, bool firstOnly);
    void touch(engine::TouchPhase phase, float x, float y);

    engine::RecordingAudio* audio_ = nullptr;
    app::RecordingHost host_;
    std::vector<std::string> logs_;
    engine::LogSink previousSink_;
    app::SteppedClock clock_;
};

template <class T>
void GameFixture::collect(engine::Node* node, std::vector<T*>& out, bool firstOnly) {
    if (!node) return;
    if (T* t = dynamic_cast<T*>(node)) {
        out.push_back(t);
        if (firstOnly) return;
    }
    for (engine::Node* child : node->getChildren()) {
        collect(child, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameFixture::find() {
    std::vector<T*> out;
    collect(engine::Director::get().runningScene(), out, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameFixture::findAll() {
    std::vector<T*> out;
    collect(engine::Director::get().runningScene(), out, false);
    return out;
}
