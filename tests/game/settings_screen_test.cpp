// The settings screen: where the knobs start, what a drag sets, where a
// touch grabs a knob.
#include <string>

#include "game/screens/MenuLayer.h"
#include "game/screens/SettingLayer.h"
#include "tests/game/fixture.h"

namespace {

// buttonSounds() compares this with the recorded effect name character by character, so it has to
// match the path the game passes, spaces included.
const char* const kButtonSound = "Sounds/MATCH 3 BUTTON.mp3";
// Rows of the two knobs. They serve both as expected positions and as the height of the touches,
// so moving a knob in the layout means changing its row here.
constexpr float kMusicY = 400, kEffectsY = 230;

class SettingsTest : public GameFixture {
protected:
    // The launch has to come after the base set-up, and it gives open() a game() to put the screen
    // under.
    void SetUp() override {
        GameFixture::SetUp();
        launch();
    }
    // Opens the screen the way the menu does: alone under the root.
    SettingLayer* open() {
        // SetUp() launches but does not wait for the menu, so the frames are loaded here, before
        // the screen is created.
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("menu.plist");
        // Also removes the screen of an earlier open(), so a pointer returned by that call must
        // not be used after this.
        game()->removeAllChildren(true);
        SettingLayer* screen = SettingLayer::create();
        game()->addChild(screen);
        step();
        return screen;
    }
    // Bypasses the screen and sets the audio service itself. Call it before open(), which places
    // the knobs from these values.
    void setVolumes(float music, float effects) {
        engine::AudioService& a = engine::Director::get().audio();
        a.setBackgroundMusicVolume(music);
        a.setEffectsVolume(effects);
    }
    float musicVolume() { return engine::Director::get().audio().backgroundMusicVolume(); }
    float effectsVolume() { return engine::Director::get().audio().effectsVolume(); }
    // Counts over the whole recorded call list, so a caller that wants the clicks of one drag
    // takes the difference of two counts.
    int buttonSounds() {
        int n = 0;
        for (const engine::AudioCall& c : audio().calls())
            if (c.call == "playEffect" && c.name == kButtonSound) ++n;
        return n;
    }
};

TEST_F(SettingsTest, KnobsStartWhereTheVolumesPutThem) {
    struct Case { float volume; float x; };
    // The track runs from x 70 to x 400, so a knob starts at 70 + 330 * volume: 0.5 gives 70 + 165
    // = 235.
    for (Case c : {Case{1.0f, 400}, Case{0.0f, 70}, Case{0.5f, 235}}) {
        SCOPED_TRACE(c.volume);
        setVolumes(c.volume, c.volume);
        SettingLayer* s = open();
        EXPECT_EQ(s->musicKnob->getPosition(), engine::Vec2(c.x, kMusicY));
        EXPECT_EQ(s->effectsKnob->getPosition(), engine::Vec2(c.x, kEffectsY));
        EXPECT_EQ(s->musicKnobLit->getPosition(), s->musicKnob->getPosition());
        EXPECT_FALSE(s->musicKnobLit->isVisible());
        EXPECT_FALSE(s->effectsKnobLit->isVisible());
    }
}

TEST_F(SettingsTest, DraggingAKnobSetsWholePercentages) {
    struct Case { float x; float volume; };
    // The percentage is cut, not rounded: x 399 is 329/330 = 99.7 percent and gives 0.99, x 71 is
    // 0.3 percent and gives 0.
    for (Case c : {Case{235, 0.50f}, Case{399, 0.99f}, Case{71, 0.00f}}) {
        SCOPED_TRACE(c.x);
        setVolumes(1, 1);
        SettingLayer* s = open();
        down(400, kMusicY);
        EXPECT_TRUE(s->musicGrabbed);
        EXPECT_TRUE(s->musicKnobLit->isVisible());
        move(c.x, kMusicY);
        EXPECT_FLOAT_EQ(musicVolume(), c.volume);
        // The knob stays under the finger and does not snap to the stored percentage, which for
        // 0.99 would be x 396.7.
        EXPECT_FLOAT_EQ(s->musicKnob->getPositionX(), c.x);
        EXPECT_FLOAT_EQ(s->musicKnobLit->getPositionX(), c.x);
        up(c.x, kMusicY);
        EXPECT_FALSE(s->musicGrabbed);
        EXPECT_FALSE(s->musicKnobLit->isVisible());
        EXPECT_FLOAT_EQ(effectsVolume(), 1.0f);

        // The same drag on the effects knob.
        drag({{400, kEffectsY}, {c.x, kEffectsY}});
        EXPECT_FLOAT_EQ(effectsVolume(), c.volume);
        EXPECT_FLOAT_EQ(s->effectsKnob->getPositionX(), c.x);
    }
}

TEST_F(SettingsTest, PastTheTrackEndTheKnobStaysAtItsLastPlace) {
    setVolumes(1, 1);
    SettingLayer* s = open();
    // 420 and 40 lie outside the track and are ignored rather than clamped; clamping would leave
    // the knob at 70. The last accepted point is 300, and 230/330 cut to whole percent is 0.69.
    drag({{400, kMusicY}, {300, kMusicY}, {420, kMusicY}, {40, kMusicY}});
    EXPECT_FLOAT_EQ(s->musicKnob->getPositionX(), 300);
    EXPECT_FLOAT_EQ(musicVolume(), 0.69f);
    // The grab area followed the knob: a new drag from its new place works.
    drag({{300, kMusicY}, {235, kMusicY}});
    EXPECT_FLOAT_EQ(musicVolume(), 0.50f);
}

TEST_F(SettingsTest, MusicKnobGrabsFivePointsOutsideEffectsKnobOnlyOnItsImage) {
    // Half volume puts both knobs at x 235, the centre from which the touch offsets below are
    // measured.
    setVolumes(0.5f, 0.5f);
    SettingLayer* s = open();
    float half = s->musicKnob->getContentSize().width / 2;
    ASSERT_GT(half, 0) << "the knob image is missing";

    // Three points beyond the image edge is still within the music knob's margin of five, so this
    // drag takes hold.
    drag({{235 + half + 3, kMusicY}, {300, kMusicY}});
    EXPECT_FLOAT_EQ(musicVolume(), 0.69f);

    // The same offset on the other row misses, because the effects knob has no margin.
    drag({{235 + half + 3, kEffectsY}, {300, kEffectsY}});
    EXPECT_FLOAT_EQ(effectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(s->effectsKnob->getPositionX(), 235);

    drag({{235 + half - 2, kEffectsY}, {300, kEffectsY}});
    EXPECT_FLOAT_EQ(effectsVolume(), 0.69f);
}

TEST_F(SettingsTest, ATouchBegunOffTheKnobsMovesNothingEvenOverAKnob) {
    setVolumes(1, 1);
    SettingLayer* s = open();
    // The path crosses both knobs after starting on empty space: a grab is decided where the touch
    // begins, not where it passes.
    drag({{200, 600}, {400, kMusicY}, {300, kMusicY}, {400, kEffectsY}, {300, kEffectsY}});
    EXPECT_FLOAT_EQ(s->musicKnob->getPositionX(), 400);
    EXPECT_FLOAT_EQ(s->effectsKnob->getPositionX(), 400);
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(effectsVolume(), 1.0f);
    EXPECT_FALSE(s->musicGrabbed || s->effectsGrabbed);
}

TEST_F(SettingsTest, EveryEffectsStepClicksOnlyWithSoundOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        game()->soundOn = soundOn;
        setVolumes(1, 1);
        open();
        int before = buttonSounds();
        // One touch down and three moves: the three moves click, the touch itself does not.
        drag({{400, kEffectsY}, {350, kEffectsY}, {300, kEffectsY}, {250, kEffectsY}});
        EXPECT_EQ(buttonSounds() - before, soundOn ? 3 : 0);
        // The music knob never clicks.
        drag({{400, kMusicY}, {350, kMusicY}});
        EXPECT_EQ(buttonSounds() - before, soundOn ? 3 : 0);
    }
}

TEST_F(SettingsTest, ReopeningShowsTheCurrentVolumes) {
    setVolumes(1, 1);
    open();
    drag({{400, kMusicY}, {235, kMusicY}});
    drag({{400, kEffectsY}, {71, kEffectsY}});
    back();
    EXPECT_EQ(find<SettingLayer>(), nullptr);
    ASSERT_NE(find<MenuLayer>(), nullptr);

    SettingLayer* again = open();
    EXPECT_FLOAT_EQ(again->musicKnob->getPositionX(), 235);
    // What survives is the volume, not the knob's place: x 71 was stored as 0 percent, so the knob
    // comes back at 70.
    EXPECT_FLOAT_EQ(again->effectsKnob->getPositionX(), 70);
}

}  // namespace
