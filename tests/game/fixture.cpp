/*
 * Builds a separate engine for each test, with its own settings store, recorded audio and host
 * calls, captured log and controlled clock, and takes it down afterwards. SetUp does not start the
 * game: a test may first seed the store with writeStore() and then calls launch() or
 * launchToMenu(). From there time passes only through step(), which moves the director and the
 * wall clock together. The input helpers queue one event and step once, so a test can check the
 * state after each event.
 */
#include "tests/game/fixture.h"

#include <stdlib.h>

#include <filesystem>


namespace {

constexpr double kStep = 1.0 / 60.0;

// mkdtemp writes the final name over the X's in place, so it needs this writable string. An empty
// result means failure, which SetUp asserts on.
std::string makeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gloam-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

void GameFixture::SetUp() {
    // Comes first, because everything below configures the engine that this leaves behind.
    engine::resetEngine();
    engine::Director& d = engine::Director::get();
    d.setAnimationInterval(kStep);

    // The sink captures this fixture, so TearDown has to put the previous one back before the
    // object dies.
    previousSink_ = engine::setLogSink([this](const std::string& line) {
        // Line ends are cut off so that logged() can compare whole lines.
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        logs_.push_back(l);
    });

    engine::Files& files = engine::Files::get();
    files.setRoot(GLOAM_TEST_ASSET_DIR);
    files.loadAliases("aliases.txt");

    dataDir_ = makeTempDir();
    ASSERT_FALSE(dataDir_.empty()) << "could not make a temporary data directory";
    d.setStore(std::make_unique<engine::SettingsStore>(dataDir_ + "/settings.dat"));

    auto audio = std::make_unique<engine::RecordingAudio>();
    // The plain pointer is taken before the move, after which the director owns the object.
    // TearDown nulls it once the engine is reset.
    audio_ = audio.get();
    d.setAudio(std::move(audio));
    host_.install(d.host());

    engine::WallClock::set(kClockStart);
    clock_.start();
    // The manager is shared by the whole process, so round state from an earlier test would
    // otherwise carry over.
    MySingleton::sharedGameManager()->reset();
}

void GameFixture::TearDown() {
    // Closes the file-backed store (waiting for its writer) before its
    // directory goes.
    engine::resetEngine();
    audio_ = nullptr;
    // Restored after the reset, so that lines logged while the engine closes still go to this
    // fixture.
    engine::setLogSink(previousSink_);
    if (!dataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void GameFixture::launch() {
    app_.applicationDidFinishLaunching();
    engine::AutoreleasePool::drain();
}

void GameFixture::launchToMenu() {
    launch();
    // 3.1 s is 186 steps, six more than the 180 of the 3 s splash.
    wait(3.1);
}

void GameFixture::step(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::get().step();
        clock_.step();
    }
}

void GameFixture::wait(double seconds) {
    // Adding 0.5 rounds to the nearest step: a product such as 38.9999 gives 39, where plain
    // truncation would lose a frame.
    step(static_cast<int>(seconds * 60.0 + 0.5));
}

void GameFixture::touch(engine::TouchPhase phase, float x, float y) {
    // The finger id is fixed at 1, so these helpers cannot play a second finger.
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

// The lift repeats the last point without a move of its own: three points make a down, two moves
// and an up, four steps in all. A single point acts as a tap, and an empty path does nothing.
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
const std::vector<HostCall>& GameFixture::hostCalls() { return host_.calls(); }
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
