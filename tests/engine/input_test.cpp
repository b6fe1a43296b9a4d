// Touch sets, menus first and front-most first, and the back key.
#include <string>
#include <vector>
#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {
// Logs callback names in the order they arrive, so a test can compare a touch's whole history with
// one vector. The touches themselves are ignored.
struct TouchLayer : Layer {
    std::vector<std::string> seen;
    std::string name;
    // Points to a list owned by the test and shared by several layers, which keeps the order of
    // presses across layers. While it is null, a back press leaves no record.
    std::vector<std::string>* backs = nullptr;
    void touchesBegan(const std::vector<Touch*>&) override { seen.push_back("began"); }
    void touchesMoved(const std::vector<Touch*>&) override { seen.push_back("moved"); }
    void touchesEnded(const std::vector<Touch*>&) override { seen.push_back("ended"); }
    void touchesCancelled(const std::vector<Touch*>&) override { seen.push_back("cancelled"); }
    void backKeyPressed() override {
        if (backs) backs->push_back(name);
    }
};

// The callback counts through a pointer to the caller's local, so that int must outlive the
// button. The explicit 100 by 60 size gives it a known area to hit.
ImageButton* button(int* presses) {
    auto* b = ImageButton::create(Sprite::create(), Sprite::create(), [presses](Ref*) { ++*presses; });
    b->setContentSize({100, 60});
    return b;
}
}  // namespace

class Input : public EngineTest {
protected:
    // Queueing delivers nothing by itself; the step that follows hands the event out. The fixed
    // touch id 1 ties the separate calls into one gesture.
    void touch(TouchPhase phase, float x, float y) {
        Director::get().input().queueTouch(phase, 1, {x, y});
        step();
    }
    void tap(float x, float y) {
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x, y);
    }
};

TEST_F(Input, TheFrontMostMenuWinsAndTheTouchReachesNoLayer) {
    auto* layer = make<TouchLayer>();
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    int below = 0, above = 0;
    // Both menus sit at the same point and differ only in z, so the tap lies over both and the
    // higher z has to decide. The layer is there to show that a touch taken by a menu is not
    // passed on as well.
    Menu* back = Menu::create(button(&below));
    back->setPosition(240, 400);
    Menu* front = Menu::create(button(&above));
    front->setPosition(240, 400);
    scene->addChild(back, 1);
    scene->addChild(front, 2);
    tap(240, 400);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(layer->seen.empty());
}

TEST_F(Input, HiddenMenusAndMenusUnderHiddenParentsTakeNoTouch) {
    int presses = 0;
    Menu* m = Menu::create(button(&presses));
    m->setPosition(100, 100);
    Node* parent = Node::create();
    parent->addChild(m);
    scene->addChild(parent);
    // The first three taps each hide one level: the parent, the menu, then the button. The last
    // tap, with all of them visible, proves the position was right and the zeros before it were no
    // plain miss.
    parent->setVisible(false);
    tap(100, 100);
    parent->setVisible(true);
    m->setVisible(false);
    tap(100, 100);
    m->setVisible(true);
    m->getChildren()[0]->setVisible(false);
    tap(100, 100);
    EXPECT_EQ(presses, 0);
    m->getChildren()[0]->setVisible(true);
    tap(100, 100);
    EXPECT_EQ(presses, 1);
}

TEST_F(Input, AButtonFiresOnlyOnReleaseOverItAndShowsItsPressedImage) {
    int presses = 0;
    ImageButton* b = button(&presses);
    Menu* m = Menu::create(b);
    m->setPosition(100, 100);
    scene->addChild(m);
    touch(TouchPhase::Began, 100, 100);
    EXPECT_TRUE(b->pressedImage()->isVisible());
    // (300, 300) is 200 away on both axes, more than the button's 100 by 60, so the touch has left
    // it wherever its anchor lies.
    touch(TouchPhase::Moved, 300, 300);
    EXPECT_FALSE(b->pressedImage()->isVisible());
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_EQ(presses, 0);
    touch(TouchPhase::Began, 100, 100);
    // The cancel lands on the button itself, so it is the phase and not the position that keeps it
    // from firing. The tap after it shows that a cancelled touch leaves the button usable.
    touch(TouchPhase::Cancelled, 100, 100);
    EXPECT_EQ(presses, 0);
    tap(100, 100);
    EXPECT_EQ(presses, 1);
}

TEST_F(Input, LaterEventsGoOnlyToWhoGotTheBeganAndCancelStaysCancel) {
    auto* first = make<TouchLayer>();
    first->setTouchEnabled(true);
    scene->addChild(first);
    touch(TouchPhase::Began, 10, 10);
    // Joins between Began and Moved: the receivers of a touch are fixed at its Began, so this
    // layer must see nothing of it.
    auto* late = make<TouchLayer>();
    late->setTouchEnabled(true);
    scene->addChild(late);
    touch(TouchPhase::Moved, 20, 20);
    touch(TouchPhase::Cancelled, 20, 20);
    EXPECT_EQ(first->seen, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_TRUE(late->seen.empty());
}

TEST_F(Input, BackKeyGoesToTheFrontMostEnabledLayerOnly) {
    std::vector<std::string> backs;
    auto make_layer = [&](const char* name, Node* parent, int z) {
        auto* l = make<TouchLayer>();
        l->name = name;
        l->backs = &backs;
        l->setBackKeyEnabled(true);
        parent->addChild(l, z);
        return l;
    };
    // Both layers have z 0, so arrival order decides: pause came later and is in front.
    auto* round = make_layer("round", scene, 0);
    auto* pause = make_layer("pause", scene, 0);
    Director::get().input().queueBackKey();
    step();
    EXPECT_EQ(backs, (std::vector<std::string>{"pause"}));
    // A layer taken away is never chosen; a sub-screen inside the menu is in front of it.
    pause->removeFromParent(true);
    make_layer("sub", round, 0);
    Director::get().input().queueBackKey();
    step();
    // The list is never cleared, so this also shows that round got neither press.
    EXPECT_EQ(backs, (std::vector<std::string>{"pause", "sub"}));
}

TEST_F(Input, InputStillWorksUnderAGlobalPause) {
    int presses = 0;
    Menu* m = Menu::create(button(&presses));
    m->setPosition(100, 100);
    scene->addChild(m);
    Director::get().pause();
    tap(100, 100);
    EXPECT_EQ(presses, 1);
}

TEST_F(Input, EndingTheDirectorStopsTheRestOfTheStep) {
    int presses = 0;
    auto* b = ImageButton::create(Sprite::create(), nullptr, [&](Ref*) { Director::get().end(); });
    b->setContentSize({50, 50});
    Menu* m = Menu::create(b);
    m->setPosition(100, 100);
    scene->addChild(m);
    Menu* other = Menu::create(button(&presses));
    other->setPosition(300, 300);
    scene->addChild(other);
    // Two whole taps by different fingers wait in one queue. The first ends the director from
    // inside its callback, so the second, already queued for the same step, must be dropped.
    auto& in = Director::get().input();
    in.queueTouch(TouchPhase::Began, 1, {100, 100});
    in.queueTouch(TouchPhase::Ended, 1, {100, 100});
    in.queueTouch(TouchPhase::Began, 2, {300, 300});
    in.queueTouch(TouchPhase::Ended, 2, {300, 300});
    step();
    EXPECT_TRUE(Director::get().hasEnded());
    EXPECT_EQ(presses, 0);
}
