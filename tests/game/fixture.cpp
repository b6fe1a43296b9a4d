#include "tests/game/fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "game/bridge/HostBridge.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
// The C library's generator before anyone seeds it.
constexpr uint64_t kUnseededRand48 = 0x1234ABCD330EULL;

std::string makeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gloam-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

void GameFixture::SetUp() {
    engine::Director& d = engine::Director::get();
    d.reset();
    d.setDesignSize({480, 800});
    d.setAnimationInterval(kStep);
    if (d.isPaused()) d.resume();
    if (!d.isAnimating()) d.startAnimation();

    previousSink_ = engine::setLogSink([this](const std::string& line) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        logs_.push_back(l);
    });

    // Frames are forgotten so that every test loads the sheets it uses (none
    // passes only because an earlier one loaded them); decoded images and
    // fonts are the same for the same asset root and stay, which keeps the
    // suite fast. Aliases a test added go with the root.
    engine::Files& files = engine::Files::get();
    if (files.root() != GLOAM_TEST_ASSET_DIR) {
        engine::TextureCache::get().clear();
        engine::Font::clearCache();
    }
    engine::SpriteFrameCache::get().clear();
    files.clear();
    files.setRoot(GLOAM_TEST_ASSET_DIR);
    files.loadAliases("aliases.txt");

    dataDir_ = makeTempDir();
    ASSERT_FALSE(dataDir_.empty()) << "could not make a temporary data directory";
    d.setStore(std::make_unique<engine::SettingsStore>(dataDir_ + "/settings.dat"));

    auto audio = std::make_unique<engine::RecordingAudio>();
    audio_ = audio.get();
    d.setAudio(std::move(audio));

    engine::HostRegistry& host = d.host();
    host.clear();
    hostCalls_.clear();
    for (const hostbridge::HostMethod& m : hostbridge::kHostMethods) {
        std::string cls = m.cls, method = m.method, sig = m.signature;
        host.add(cls, method, sig, [this, cls, method, sig](const std::vector<std::string>& args) {
            hostCalls_.push_back({cls, method, sig, args});
        });
    }

    engine::WallClock::set(kClockStart);
    clockBase_ = clockLastSet_ = kClockStart;
    clockSteps_ = 0;
    engine::setRand48State(kUnseededRand48);
    MySingleton::sharedGameManager()->reset();
}

void GameFixture::TearDown() {
    engine::Director& d = engine::Director::get();
    d.reset();
    if (d.isPaused()) d.resume();
    if (!d.isAnimating()) d.startAnimation();
    d.host().clear();
    // Closes the file-backed store (waiting for its writer) before its
    // directory goes.
    d.setStore(std::make_unique<engine::SettingsStore>());
    d.setAudio(std::make_unique<engine::RecordingAudio>());
    audio_ = nullptr;
    engine::setLogSink(previousSink_);
    if (!dataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    engine::AutoreleasePool::drain();
}

void GameFixture::launch() {
    app_.applicationDidFinishLaunching();
    engine::AutoreleasePool::drain();
}

void GameFixture::launchToMenu() {
    launch();
    wait(3.1);
}

void GameFixture::step(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::get().step();
        // A test that moved the clock itself starts a new count from there.
        double now = engine::WallClock::now();
        if (now != clockLastSet_) {
            clockBase_ = now;
            clockSteps_ = 0;
        }
        ++clockSteps_;
        clockLastSet_ = clockBase_ + clockSteps_ * kStep;
        engine::WallClock::set(clockLastSet_);
    }
}

void GameFixture::wait(double seconds) {
    step(static_cast<int>(seconds * 60.0 + 0.5));
}

void GameFixture::touch(engine::TouchPhase phase, float x, float y) {
    engine::Director::get().input().queueTouch(phase, 1, {x, y});
    step();
}

void GameFixture::down(float x, float y) { touch(engine::TouchPhase::Began, x, y); }
void GameFixture::move(float x, float y) { touch(engine::TouchPhase::Moved, x, y); }
void GameFixture::up(float x, float y) { touch(engine::TouchPhase::Ended, x, y); }

void GameFixture::tap(float x, float y) {
    down(x, y);
    up(x, y);
}

void GameFixture::drag(std::vector<engine::Vec2> pts) {
    if (pts.empty()) return;
    down(pts.front().x, pts.front().y);
    for (size_t i = 1; i < pts.size(); ++i) move(pts[i].x, pts[i].y);
    up(pts.back().x, pts.back().y);
}

void GameFixture::back() {
    engine::Director::get().input().queueBackKey();
    step();
}

GameScene* GameFixture::game() { return GameScene::sharedScene(); }
MySingleton* GameFixture::round() { return MySingleton::sharedGameManager(); }
engine::RecordingAudio& GameFixture::audio() { return *audio_; }
const std::vector<HostCall>& GameFixture::hostCalls() { return hostCalls_; }
const std::vector<std::string>& GameFixture::logs() { return logs_; }

bool GameFixture::logged(const std::string& line) {
    for (const std::string& l : logs_)
        if (l == line) return true;
    return false;
}

engine::SettingsStore& GameFixture::store() { return engine::Director::get().store(); }

void GameFixture::writeStore(const std::map<std::string, int64_t>& ints,
                             const std::map<std::string, bool>& bools) {
    engine::SettingsStore& s = store();
    for (const auto& [key, value] : ints) s.setInt(key, value);
    for (const auto& [key, value] : bools) s.setBool(key, value);
    s.flush();
    s.sync();
}
