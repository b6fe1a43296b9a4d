// Audio backends: the recording one the tests and headless runs use, and the
// SDL_mixer one on SDL's dummy output (no sound card needed).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/asset/asset.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Drives two audio backends and judges them by their state queries and by what they recorded or
// logged. The RecordingAudio tests need no setup and read back the call list, which callNames
// flattens to text. The mixer tests share a fixture that builds a temporary sound folder, points
// the global Files at it and collects log lines. Each of them settles SDL_AUDIODRIVER before
// createMixerAudio(), because the device is opened there.
std::vector<std::string> callNames(const RecordingAudio& a) {
    std::vector<std::string> out;
    for (const AudioCall& c : a.calls()) out.push_back(c.call + (c.name.empty() ? "" : " " + c.name));
    return out;
}

TEST(RecordingAudio, KeepsEveryCallInOrder) {
    RecordingAudio audio;
    audio.preloadEffect("Sounds/MATCH 3 BUTTON.mp3");
    audio.playEffect("Sounds/MATCH 3 BUTTON.mp3");
    audio.playBackgroundMusic("Sounds/theme.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopAllEffects();
    audio.stopBackgroundMusic();
    audio.end();
    EXPECT_EQ(callNames(audio), (std::vector<std::string>{
                                    "preloadEffect Sounds/MATCH 3 BUTTON.mp3", "playEffect Sounds/MATCH 3 BUTTON.mp3",
                                    "playBackgroundMusic Sounds/theme.mp3", "pauseBackgroundMusic",
                                    "resumeBackgroundMusic", "stopAllEffects", "stopBackgroundMusic", "end"}));
    // The loop flag is kept as a number: index 2 is the playBackgroundMusic call, and true reads
    // back as 1.
    EXPECT_EQ(audio.calls()[2].value, 1.0f) << "looping start";
    // The name outlives both the stop and end(), so a non-empty music() does not mean that music
    // is playing.
    EXPECT_EQ(audio.music(), "Sounds/theme.mp3");
    audio.clearCalls();
    EXPECT_TRUE(audio.calls().empty());
}

TEST(RecordingAudio, ResumeContinuesOnlyPausedMusic) {
    RecordingAudio audio;
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isMusicPlaying()) << "nothing was paused";
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isMusicPaused()) << "nothing was playing";
    audio.playBackgroundMusic("m.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isMusicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_FALSE(audio.isMusicPaused());
    audio.stopBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isMusicPlaying()) << "stopped music stays stopped";
    // Three resumes, two pauses, one play and one stop make seven; the isMusic queries are not
    // recorded.
    EXPECT_EQ(audio.calls().size(), 7u) << "calls are recorded even when they change nothing";
}

TEST(RecordingAudio, VolumesAreClampedAndReadBackExactly) {
    RecordingAudio audio;
    EXPECT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.effectsVolume(), 1.0f);
    audio.setBackgroundMusicVolume(0.3f);
    audio.setEffectsVolume(0.7f);
    // Exact equality on purpose: a volume rounded to a coarser scale on its way through would fail
    // here.
    EXPECT_EQ(audio.backgroundMusicVolume(), 0.3f);
    EXPECT_EQ(audio.effectsVolume(), 0.7f);
    audio.setBackgroundMusicVolume(1.5f);
    audio.setEffectsVolume(-2);
    EXPECT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.effectsVolume(), 0.0f);
    // NaN is unequal even to itself, so the next check passes only if it was never stored.
    audio.setEffectsVolume(NAN);
    EXPECT_EQ(audio.effectsVolume(), 0.0f);
    EXPECT_EQ(audio.calls()[0].call, "setBackgroundMusicVolume");
    EXPECT_EQ(audio.calls()[0].value, 0.3f);
    // Index 2 is the 1.5 request, after the 0.3 and 0.7 ones; the volume getters add no entries.
    EXPECT_EQ(audio.calls()[2].value, 1.0f) << "the clamped value is what was set";
}

// A short 16-bit mono WAV of silence.
void writeWav(const fs::path& path, int samples) {
    // Writes the low byte first whatever the machine's own byte order: 22050 is 0x5622, so four
    // bytes come out as 22 56 00 00.
    auto le = [](std::ofstream& o, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 2 per sample. 2205 samples give 4446.
    le(o, 36 + samples * 2, 4);
    o.write("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, 22050 Hz, 44100 bytes a second (22050 x 2), 2
    // bytes a frame, 16 bits. The order is fixed by the format.
    le(o, 16, 4), le(o, 1, 2), le(o, 1, 2), le(o, 22050, 4), le(o, 44100, 4), le(o, 2, 2), le(o, 16, 2);
    o.write("data", 4);
    le(o, samples * 2, 4);
    for (int i = 0; i < samples; ++i) le(o, 0, 2);
}

// Changes process-wide state (the log sink, the environment, Files) and undoes it in TearDown, so
// tests do not leak into each other.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/gloam-audio-XXXXXX";
        root_ = mkdtemp(tmpl);
        fs::create_directories(root_ / "sounds");
        // At 22050 samples a second the button lasts 0.1 s and the theme a full second.
        writeWav(root_ / "sounds/button.wav", 2205);
        writeWav(root_ / "sounds/theme.wav", 22050);
        fs::create_directories(root_ / "Sounds");
        std::ofstream(root_ / "Sounds/broken.mp3") << "not audio";
        Files::get().clear();
        Files::get().setRoot(root_.string());
        // The requested names end in .mp3 while the bytes behind them are WAV; the alias joins the
        // two. broken.mp3 has no alias and lies under its requested name.
        Files::get().addAlias("Sounds/MATCH 3 BUTTON.mp3", "sounds/button.wav");
        Files::get().addAlias("Sounds/theme.mp3", "sounds/theme.wav");
        const char* driver = getenv("SDL_AUDIODRIVER");
        // Copied, since a later setenv may invalidate the pointer. hadDriver_ tells an unset
        // variable from one set to an empty string.
        oldDriver_ = driver ? driver : "";
        hadDriver_ = driver != nullptr;
        old_ = setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        // The sink holds this fixture's pointer, so it must be replaced before the fixture is
        // destroyed.
        setLogSink(old_);
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        Files::get().clear();
        fs::remove_all(root_);
    }
    // Counts lines that contain the text, not occurrences within a line.
    int logCount(const std::string& part) const {
        int n = 0;
        for (const auto& l : logs_) n += l.find(part) != std::string::npos;
        return n;
    }
    fs::path root_;
    std::vector<std::string> logs_;
    LogSink old_;
    std::string oldDriver_;
    bool hadDriver_ = false;
};

TEST_F(MixerAudioTest, PlaysThroughTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<AudioService> audio = createMixerAudio();
    ASSERT_EQ(logCount("audio: no sound device"), 0) << (logs_.empty() ? "" : logs_[0]);
    audio->preloadEffect("Sounds/MATCH 3 BUTTON.mp3");
    audio->playEffect("Sounds/MATCH 3 BUTTON.mp3");
    audio->playBackgroundMusic("Sounds/theme.mp3", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_TRUE(audio->isMusicPaused());
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->setBackgroundMusicVolume(0.25f);
    EXPECT_EQ(audio->backgroundMusicVolume(), 0.25f);
    audio->stopBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    // The message is evaluated only on failure, so logs_[0] is not read while the list is empty.
    EXPECT_TRUE(logs_.empty()) << logs_[0];
    // Missing and undecodable sounds: one line each, however often played,
    // whether preloaded (decoded on the loader's thread) or not.
    audio->preloadEffect("Sounds/broken.mp3");
    audio->preloadEffect("Sounds/none.mp3");
    for (int i = 0; i < 3; ++i) {
        audio->playEffect("Sounds/none.mp3");
        audio->playEffect("Sounds/broken.mp3");
    }
    EXPECT_EQ(logCount("audio: missing sound 'Sounds/none.mp3'"), 1);
    EXPECT_EQ(logCount("audio: cannot decode sound 'Sounds/broken.mp3'"), 1);
    audio->playBackgroundMusic("Sounds/broken.mp3", true);
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->playBackgroundMusic("Sounds/none.mp3", true);
    EXPECT_FALSE(audio->isMusicPlaying());
    // Still one: asking for the same missing name as music does not report it again.
    EXPECT_EQ(logCount("audio: missing sound 'Sounds/none.mp3'"), 1);
    audio->end();
    audio->end();
    // SDL counts subsystem inits, so 0 also means that each audio init was matched by a quit, even
    // with end() called twice.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "end() shuts the device down";
}

TEST_F(MixerAudioTest, FallsBackToSilenceThatKeepsState) {
    // A name SDL does not know makes opening fail even on a machine with a sound card.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<AudioService> audio = createMixerAudio();
    EXPECT_EQ(logCount("audio: no sound device"), 1);
    audio->setEffectsVolume(0.5f);
    EXPECT_EQ(audio->effectsVolume(), 0.5f);
    audio->playBackgroundMusic("Sounds/theme.mp3", true);
    audio->pauseBackgroundMusic();
    EXPECT_TRUE(audio->isMusicPaused());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->playEffect("Sounds/none.mp3");
    audio->playEffect("Sounds/none.mp3");
    // Files are looked up without a device too, and a missing one is still reported once.
    EXPECT_EQ(logCount("audio: missing sound 'Sounds/none.mp3'"), 1);
    audio->end();
    EXPECT_FALSE(audio->isMusicPlaying());
}

// Left to choose its driver on a machine without a sound card (CI, this
// one), the backend must not let ALSA's library print to the terminal, and
// says what it did in one log line at most.
TEST_F(MixerAudioTest, ChoosesItsDriverWithoutTerminalNoise) {
    unsetenv("SDL_AUDIODRIVER");
    // Empties the buffer first, or earlier text would end up in the capture file.
    fflush(stderr);
    char path[] = "/tmp/gloam-stderr-XXXXXX";
    int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    int saved = dup(2);
    // Swaps the descriptor itself, because a C library writes to stderr directly and replacing a
    // C++ stream would miss it.
    dup2(capture, 2);
    std::unique_ptr<AudioService> audio = createMixerAudio();
    audio->playEffect("Sounds/MATCH 3 BUTTON.mp3");
    audio->end();
    // Flushed before descriptor 2 is put back, so that buffered output still lands in the file.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(capture);
    std::ifstream in(path);
    std::string terminal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    EXPECT_EQ(terminal.find("ALSA"), std::string::npos) << terminal;
    EXPECT_LE(logCount("audio:"), 1);
}

}  // namespace
