// engine/input: touch sets and the device back key, in design coordinates
// (points, origin bottom-left).
//
// A touch that begins on a visible, enabled button of a menu (every ancestor
// visible) belongs to that menu, front-most menu first: the button shows its
// pressed image while the finger is over it and fires on release over it.
// Every other touch goes to every touch-enabled layer of the running scene.
// Moved, ended and cancelled go only to whoever received the began. The back
// key goes to exactly one layer: the front-most (last drawn) back-key-enabled
// layer of the running scene, chosen when the key is pressed.
//
// Keys (keyboard or gamepad): the back key as above; every other key goes to
// the front-most layer that takes keys or the back key, if that one takes
// keys and wants it, else to the focus: a ring over the visible, enabled
// buttons (and focusable nodes) that nothing drawn later covers. Arrows move
// it to the nearest one that way, Next and Previous in reading order; Press
// and Start hold a focused button pressed and fire it on release, as a tap
// does. The ring shows from the first key until the next touch, except while
// the layer keys go to draws a focus of its own (Layer::drawsOwnFocus).
//
// Events are queued and handled at the start of the next director step.
#pragma once
#include <map>
#include <vector>
#include "engine/core/core.h"
#include "engine/scene/scene.h"

namespace engine {

class Touch : public Ref {
public:
    int id = 0;
    Vec2 location, previous, start;
    Vec2 getLocation() const { return location; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The focus of keys and gamepad over what is on screen.
class FocusNavigator {
public:
    // A key no layer took: moves, shows, presses or releases.
    void keyDown(Key key);
    void keyUp(Key key);
    // A touch was used: the ring goes until the next key.
    void hide();
    bool ringShown() const { return shown_; }
    // What the ring is on (a button or a focusable node); null while hidden.
    Node* focused();
    // Every button and focusable node the focus can reach now, back to front.
    std::vector<Node*> targets() const;
    void setRingColor(Color3B c) { color_ = c; }
    // The scene whose buttons it reaches (the dispatcher's).
    void setScene(Scene* scene) { scene_ = scene; }
    // Adds the ring over the scene's drawing.
    void draw(DrawList& out);
    void clear();

private:
    Node* validFocus(const std::vector<Node*>& targets);
    void move(Key key, const std::vector<Node*>& targets);
    Weak<Node> focus_;
    Weak<ImageButton> pressed_;
    bool shown_ = false;
    Color3B color_{255, 190, 60};
    RefPtr<FocusRing> ring_;
    Scene* scene_ = nullptr;
};

class InputDispatcher {
public:
    // The touch id of touches a screen makes from keys (a board cursor, a
    // slider moved by arrows); they leave the focus ring shown.
    static constexpr int kKeyTouchId = 1 << 20;

    void queueTouch(TouchPhase phase, int id, Vec2 point);
    void queueBackKey();
    // A key of the keyboard or gamepad went down or up (Key::Back: the back
    // key, on its press).
    void queueKey(Key key, bool down);
    // Handles what is queued (the director calls it at the start of a step).
    void processQueue();
    // Immediate dispatch, for tests.
    void touchNow(TouchPhase phase, int id, Vec2 point);
    void backKeyNow();
    void keyNow(Key key, bool down);
    // A touch made from keys, handled at once (from a key handler).
    void keyTouchNow(TouchPhase phase, Vec2 point) { touchNow(phase, kKeyTouchId, point); }
    FocusNavigator& focus() { return focus_; }
    bool hasQueued() const { return !queue_.empty(); }
    // Forgets every touch in progress and everything queued.
    void clear();
    // The scene whose layers and menus get the input (the director's running
    // scene).
    void setScene(Scene* scene) {
        scene_ = scene;
        focus_.setScene(scene);
    }

private:
    struct Event {
        enum Type { Touch, Back, KeyDown, KeyUp } type;
        TouchPhase phase;
        int id;
        Vec2 point;
        Key key;
    };
    struct Active {
        RefPtr<Touch> touch;
        Weak<Menu> menu;                   // the menu that claimed it, if any
        Weak<ImageButton> button;
        std::vector<Weak<Layer>> layers;   // else the layers that got its began
    };
    void began(int id, Vec2 p);
    void moved(int id, Vec2 p);
    void finished(int id, Vec2 p, bool cancelled);
    std::vector<Event> queue_;
    std::map<int, Active> active_;
    // Who got each key held down: a layer, or the focus (no layer).
    struct Held {
        Weak<Layer> layer;
        bool focus = false;
    };
    std::map<Key, Held> held_;
    FocusNavigator focus_;
    Scene* scene_ = nullptr;
};

}  // namespace engine
