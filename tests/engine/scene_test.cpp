// The scene graph: space, tags, removal, lifetime.
#include "tests/engine/engine_fixture.h"

using namespace engine;

using SceneGraph = EngineTest;

// b has the lowest z and moves ahead of a, while c ties with a and must stay behind it, so the
// insertion has to be stable.
TEST_F(SceneGraph, ChildrenKeepZOrderWithTiesInArrivalOrder) {
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    p->addChild(a, 1);
    p->addChild(b, -1);
    p->addChild(c, 1);
    ASSERT_EQ(p->getChildren().size(), 3u);
    EXPECT_EQ(p->getChildren()[0], b);
    EXPECT_EQ(p->getChildren()[1], a);
    EXPECT_EQ(p->getChildren()[2], c);
}

TEST_F(SceneGraph, BoundingBoxUsesAnchorScaleAndHalfOpenEdges) {
    Sprite* s = Sprite::create();
    s->setContentSize({62, 62});
    s->setPosition(57, 105);
    // The anchor is the centre: 57 - 62 / 2 = 26.
    EXPECT_FLOAT_EQ(s->boundingBox().minX(), 26);
    s->setScale(0.6f);
    Rect r = s->boundingBox();
    // 62 * 0.6 = 37.2; the tolerance covers 0.6 having no exact float form.
    EXPECT_NEAR(r.size.width, 37.2, 1e-4);
    Sprite* right = Sprite::create();
    right->setContentSize({62, 62});
    right->setPosition(119, 105);
    // At full scale s spans x 26 to 88 and right spans 88 to 150. The shared edge belongs only to
    // the box that starts there, so a point between two touching sprites hits just one.
    Vec2 edge(88, 105);
    // Needed before the edge checks: at 0.6 the box would end at 75.6 and miss the point for the
    // wrong reason.
    s->setScale(1);
    EXPECT_FALSE(s->boundingBox().containsPoint(edge));
    EXPECT_TRUE(right->boundingBox().containsPoint(edge));
}

TEST_F(SceneGraph, RotationPivotsOnTheAnchor) {
    Sprite* s = Sprite::create();
    s->setContentSize({20, 10});
    s->setPosition(100, 100);
    s->setRotation(90);  // clockwise
    Rect r = s->boundingBox();
    // A quarter turn swaps 20 by 10 into 10 by 20. The middle stays at (100, 100) only because the
    // turn is about the centre anchor; a turn about a corner would move it.
    EXPECT_NEAR(r.size.width, 10, 1e-4);
    EXPECT_NEAR(r.size.height, 20, 1e-4);
    EXPECT_NEAR(r.midX(), 100, 1e-4);
    EXPECT_NEAR(r.midY(), 100, 1e-4);
}

TEST_F(SceneGraph, ChildSpaceStartsAtTheParentsContentBottomLeft) {
    Sprite* parent = Sprite::create();
    parent->setContentSize({100, 100});
    parent->setPosition(240, 400);  // centre anchor: bottom-left at (190, 350)
    Node* child = Node::create();
    child->setPosition(190, 140);
    parent->addChild(child);
    // The child's own origin in world space is the parent's bottom-left plus the child's position:
    // 190 + 190 = 380 and 350 + 140 = 490.
    Vec2 w = child->convertToWorldSpace({0, 0});
    EXPECT_FLOAT_EQ(w.x, 380);
    EXPECT_FLOAT_EQ(w.y, 490);
}

TEST_F(SceneGraph, TagsFindAndRemoveTheFirstAndIgnoreAbsentOnes) {
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    // Tags need not be unique: a lookup or removal takes the first match in child order and leaves
    // the other.
    p->addChild(a, 0, 1000);
    p->addChild(b, 0, 1000);
    EXPECT_EQ(p->getChildByTag(1000), a);
    p->removeChildByTag(1000);
    EXPECT_EQ(p->getChildByTag(1000), b);
    p->removeChildByTag(42);
    EXPECT_EQ(p->getChildren().size(), 1u);
}

TEST_F(SceneGraph, RemovalWithCleanUpStopsTheSubtree) {
    Node* p = Node::create();
    Node* c = Node::create();
    scene->addChild(p);
    p->addChild(c);
    int fired = 0;
    c->schedule("t", [&](float) { ++fired; }, 0.1f);
    c->runAction(MoveTo::create(1, {5, 5}));
    // Removal drops the scene's hold on p, so the test needs its own to add p back. The release at
    // the end balances it.
    p->retain();
    scene->removeChild(p, true);
    scene->addChild(p);
    // Sixty steps are one second, enough for the 0.1 s timer to fire many times and for the move
    // to finish, had either outlived the removal.
    step(60);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(c->getPosition(), Vec2(0, 0));
    p->release();
}

TEST_F(SceneGraph, RemovalWithoutCleanUpResumesOnReturn) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->schedule("t", [&](float) { ++fired; }, 0.5f);
    n->retain();
    scene->removeChild(n, false);
    // Time away from the scene must not count. The 0.5 s timer needs 30 steps, so it stays silent
    // through these 60 and fires once in the 30 after the return.
    step(60);
    EXPECT_EQ(fired, 0);
    scene->addChild(n);
    step(30);
    EXPECT_EQ(fired, 1);
    n->release();
}

TEST_F(SceneGraph, AHandlerMayRemoveItsOwnScreenAndNothingOfItFiresAfterwards) {
    struct Screen : Layer {
        int ticks = 0;
        // Points to a local of the test, because the screen is already gone when the count is
        // checked.
        int* calls;
        void tick(float) { ++ticks; }
        void late() { ++*calls; }
        void onButton(Ref*) {
            removeFromParent(true);
            ticks += 100;  // still safe to touch our own fields
        }
    };
    int lateCalls = 0;
    auto* screen = make<Screen>();
    screen->calls = &lateCalls;
    scene->addChild(screen);
    screen->schedule(&Screen::tick, 0.1f);
    // Due after half a second, well within the 60 steps run after the removal, so a surviving
    // action would raise lateCalls.
    screen->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create(screen, &Screen::late)}));
    auto* button = ImageButton::create(Sprite::create(), nullptr, handler(screen, &Screen::onButton));
    button->setContentSize({100, 100});
    Menu* menu = Menu::create(button);
    menu->setPosition(240, 400);
    screen->addChild(menu);
    // Watches the screen without keeping it alive, which is how the test can tell that it was
    // freed.
    Weak<Screen> weak(screen);
    Director::get().input().queueTouch(TouchPhase::Began, 1, {240, 400});
    Director::get().input().queueTouch(TouchPhase::Ended, 1, {240, 400});
    step();
    EXPECT_FALSE(weak);  // freed once the step was over
    step(60);
    EXPECT_EQ(lateCalls, 0);
}

// The interval is one step, so a single step runs the callback. Nothing adopts the new node, so it
// may last only through the callback and must be gone after the step.
TEST_F(SceneGraph, NodeMadeInACallbackLivesUntilItReturns) {
    Weak<Node> made;
    scene->schedule("make", [&](float) {
        made = Node::create();
        EXPECT_TRUE(made);
    }, 1.0f / 60);
    step();
    EXPECT_FALSE(made);
}

TEST_F(SceneGraph, WeakHandleToARemovedLabelReadsEmpty) {
    Label* label = Label::create("x 10", "missing-font.ttf", 13);
    scene->addChild(label);
    Weak<Label> handle(label);
    scene->removeChild(label, true);
    EXPECT_TRUE(handle);  // not freed before the step or callback is over
    step();
    EXPECT_FALSE(handle);
}

TEST_F(SceneGraph, OpacityCascadesToChildren) {
    Sprite* parent = Sprite::create();
    parent->setOpacity(128);
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    struct Probe : Node {
        int seen = -1;
        void draw(DrawList&, const Affine&, int opacity, Color3B) override { seen = opacity; }
    };
    auto* probe = make<Probe>();
    child->addChild(probe);
    scene->addChild(parent);
    DrawList list;
    Director::get().draw(list);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 = 64.25, passed on as 64. The probe
    // keeps its default and takes nothing off. A value of -1 would mean draw was never called.
    EXPECT_EQ(probe->seen, 64);
}

TEST_F(SceneGraph, HiddenNodesDrawNothingButKeepRunning) {
    struct Probe : Node {
        int draws = 0;
        void draw(DrawList&, const Affine&, int, Color3B) override { ++draws; }
    };
    auto* probe = make<Probe>();
    scene->addChild(probe);
    probe->setVisible(false);
    probe->runAction(MoveTo::create(0.1f, {5, 5}));
    DrawList list;
    Director::get().draw(list);
    // Six steps make up the 0.1 s of the move, so the hidden node must have reached its end point.
    step(6);
    EXPECT_EQ(probe->draws, 0);
    EXPECT_EQ(probe->getPosition(), Vec2(5, 5));
}

TEST_F(SceneGraph, ClassNameIsTheDynamicTypeWithoutNamespace) {
    // Held through a Node pointer on purpose: a name taken from the static type would read Node.
    Node* n = Sprite::create();
    EXPECT_EQ(n->className(), "Sprite");
}
