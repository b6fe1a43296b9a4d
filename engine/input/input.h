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

class InputDispatcher {
public:
    void queueTouch(TouchPhase phase, int id, Vec2 point);
    void queueBackKey();
    // Handles what is queued (the director calls it at the start of a step).
    void processQueue();
    // Immediate dispatch, for tests.
    void touchNow(TouchPhase phase, int id, Vec2 point);
    void backKeyNow();
    bool hasQueued() const { return !queue_.empty(); }
    // Forgets every touch in progress and everything queued.
    void clear();

private:
    struct Event {
        bool back;
        TouchPhase phase;
        int id;
        Vec2 point;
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
};

}  // namespace engine
