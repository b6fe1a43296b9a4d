// Keys and gamepad: the focus over buttons, pressing through the button's own
// path, the layer that takes keys, and the ring.
#include <map>
#include <string>
#include <vector>
#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {

ImageButton* button(std::vector<std::string>* log, const std::string& name) {
    auto* b = ImageButton::create(Sprite::create(), Sprite::create(), [log, name](Ref*) { log->push_back(name); });
    b->setContentSize({80, 40});
    return b;
}

// A sprite of w x h points with a real (opaque) texture, so it can cover.
Sprite* panel(float w, float h) {
    static SpriteFrame frame;
    if (!frame.texture) {
        frame.texture = RefPtr<Texture>(make<Texture>());
        frame.texture->setPixels(2, 2, std::vector<uint8_t>(16, 255));
        frame.rect = Rect(0, 0, 2, 2);
        frame.originalSize = {2, 2};
    }
    Sprite* s = Sprite::create();
    s->setDisplayFrame(&frame);
    s->setScaleX(w / 2);
    s->setScaleY(h / 2);
    return s;
}

struct KeyLayer : Layer {
    std::vector<std::string> seen;
    bool wants = true;
    bool keyPressed(Key key) override {
        seen.push_back("down " + std::to_string(int(key)));
        return wants;
    }
    void keyReleased(Key key) override { seen.push_back("up " + std::to_string(int(key))); }
    void backKeyPressed() override { seen.push_back("back"); }
};

}  // namespace

class Focus : public EngineTest {
protected:
    FocusNavigator& focus() { return Director::get().input().focus(); }
    void key(Key k) {
        Director::get().input().queueKey(k, true);
        step();
        Director::get().input().queueKey(k, false);
        step();
    }
    ImageButton* add(const std::string& name, float x, float y, Node* parent = nullptr, int z = 1) {
        ImageButton* b = button(&log, name);
        Menu* m = Menu::create(b);
        m->setPosition(x, y);
        (parent ? parent : scene)->addChild(m, z);
        names[b] = name;
        return b;
    }
    std::string focused() {
        Node* f = focus().focused();
        return f && names.count(f) ? names[f] : f ? "?" : "none";
    }
    std::vector<std::string> log;
    std::map<Node*, std::string> names;
};

TEST_F(Focus, TheFirstKeyShowsTheRingNearTheMiddleThenArrowsGoToTheNearestThatWay) {
    add("play", 240, 420);
    add("left", 100, 300);
    add("right", 380, 310);
    add("top", 240, 700);
    add("bottom", 240, 100);
    EXPECT_EQ(focused(), "none");
    key(Key::Down);  // shows only
    EXPECT_EQ(focused(), "play");
    const std::vector<std::pair<Key, std::string>> moves = {
        {Key::Down, "bottom"}, {Key::Left, "left"},  {Key::Right, "right"},  {Key::Right, "right"},
        {Key::Up, "play"},     {Key::Up, "top"},     {Key::Up, "top"},       {Key::Down, "play"},
        {Key::Next, "left"},   {Key::Next, "right"}, {Key::Next, "bottom"},  {Key::Next, "top"},
        {Key::Next, "play"},   {Key::Previous, "top"}};
    for (auto& [k, expected] : moves) {
        key(k);
        EXPECT_EQ(focused(), expected) << "after key " << int(k);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(Focus, AScreensFirstFocusWinsOverTheMiddle) {
    add("middle", 240, 400);
    add("no", 400, 100)->setFirstFocus(true);
    key(Key::Down);
    EXPECT_EQ(focused(), "no");
}

TEST_F(Focus, PressHoldsThePressedImageAndFiresOnReleaseOnlyIfStillFocused) {
    ImageButton* a = add("a", 240, 400);
    add("b", 240, 200);
    key(Key::Press);  // shows the ring, presses nothing
    EXPECT_TRUE(log.empty());
    Director::get().input().queueKey(Key::Press, true);
    step();
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->pressedImage()->isVisible());
    EXPECT_TRUE(log.empty());
    Director::get().input().queueKey(Key::Press, false);
    step();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // The focus moves away while held: nothing fires, as a finger slid off.
    Director::get().input().queueKey(Key::Start, true);
    step();
    key(Key::Down);
    Director::get().input().queueKey(Key::Start, false);
    step();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(focused(), "b");
    key(Key::Start);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Focus, SkipsHiddenDisabledIdleAndCoveredButtonsButNotOnesUnderSmallPieces) {
    ImageButton* hidden = add("hidden", 240, 400);
    hidden->setVisible(false);
    ImageButton* off = add("off", 240, 420);
    off->setEnabled(false);
    ImageButton* disabledMenu = add("menu off", 240, 380);
    static_cast<Menu*>(disabledMenu->getParent())->setEnabled(false);
    add("under", 100, 100);
    add("marked", 380, 100);
    // A popup's panel over "under"; a small mark over "marked".
    Sprite* big = panel(200, 200);
    big->setPosition(100, 100);
    scene->addChild(big, 2);
    Sprite* mark = panel(20, 20);
    mark->setPosition(380, 100);
    scene->addChild(mark, 2);
    // A face drawn over a button at its own size (a tab's label) hides nothing.
    add("tab", 240, 700);
    Sprite* face = panel(80, 40);
    face->setPosition(240, 700);
    scene->addChild(face, 2);
    add("popup", 100, 100, nullptr, 3);
    // A button without a handler (the top bar's coin plus) does nothing when pressed.
    ImageButton* idle = add("idle", 240, 560);
    idle->setHandler({});
    std::vector<Node*> targets = focus().targets();
    std::vector<std::string> seen;
    for (Node* n : targets) seen.push_back(names[n]);
    EXPECT_EQ(seen, (std::vector<std::string>{"marked", "tab", "popup"}));
    // Faded out, the panel covers nothing.
    big->setOpacity(0);
    EXPECT_EQ(focus().targets().size(), 4u);
}

TEST_F(Focus, KeysGoToTheFrontMostKeyLayerUnlessALayerWithTheBackKeyIsOverIt) {
    auto* round = make<KeyLayer>();
    round->setKeysEnabled(true);
    round->setBackKeyEnabled(true);
    scene->addChild(round, 0);
    add("pause", 400, 700, round);
    key(Key::Left);
    EXPECT_EQ(round->seen, (std::vector<std::string>{"down 2", "up 2"}));
    EXPECT_EQ(focused(), "none");
    // A declined key moves the focus instead.
    round->wants = false;
    key(Key::Left);
    EXPECT_EQ(focused(), "pause");
    round->wants = true;
    // The press went to the round: its release does too, even once a screen
    // with the back key lies over it.
    Director::get().input().queueKey(Key::Press, true);
    step();
    auto* pause = make<KeyLayer>();
    pause->setBackKeyEnabled(true);
    scene->addChild(pause, 1);
    add("resume", 240, 400, pause);
    Director::get().input().queueKey(Key::Press, false);
    step();
    EXPECT_EQ(round->seen.back(), "up 6");
    size_t before = round->seen.size();
    key(Key::Down);
    EXPECT_EQ(round->seen.size(), before);
    EXPECT_TRUE(pause->seen.empty());
    EXPECT_EQ(focused(), "resume");
    // The back key reaches the back-key path on its press only.
    key(Key::Back);
    EXPECT_EQ(pause->seen, std::vector<std::string>{"back"});
}

TEST_F(Focus, ATouchHidesTheRingAndTouchesMadeFromKeysDoNot) {
    add("a", 240, 400);
    DrawList plain, withRing;
    Director::get().draw(plain);
    key(Key::Up);
    Director::get().draw(withRing);
    EXPECT_EQ(withRing.size(), plain.size() + 8);  // the ring's eight pieces
    InputDispatcher& in = Director::get().input();
    in.keyTouchNow(TouchPhase::Began, {10, 10});
    in.keyTouchNow(TouchPhase::Ended, {10, 10});
    EXPECT_TRUE(focus().ringShown());
    in.queueTouch(TouchPhase::Began, 0, {10, 10});
    step();
    EXPECT_FALSE(focus().ringShown());
    EXPECT_EQ(focus().focused(), nullptr);
    DrawList after;
    Director::get().draw(after);
    EXPECT_EQ(after.size(), plain.size());
}
