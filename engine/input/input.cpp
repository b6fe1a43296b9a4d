/*
 * Turns queued touches and keys into calls on the scene's menus and layers, or on the focus when
 * no layer takes a key. The receiver is chosen once, when a touch begins or a key other than Back
 * goes down, and is recorded by touch id or key; later phases go by that record instead of
 * choosing again. Handlers may end the loop, clear the input or take layers out of the scene, so
 * records are copied before use and layers are tested again between calls.
 */
#include "engine/input/input.h"

namespace engine {

namespace {
// Every node of the running scene in drawing order (back to front).
void collectInDrawOrder(Node* node, std::vector<Node*>& out) {
    // Relies on the children being sorted by z order, since the first loop stops at the first one
    // not below 0. Children at -1, 0 and 2 give: the -1 child, the node itself, then the other
    // two.
    const auto& kids = node->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) collectInDrawOrder(kids[i], out);
    out.push_back(node);
    for (; i < kids.size(); ++i) collectInDrawOrder(kids[i], out);
}

template <class T>
std::vector<RefPtr<T>> frontToBack(Scene* scene, bool (*wanted)(T*)) {
    // Holds references, not bare pointers, so a handler that removes a node cannot destroy it
    // while the caller still walks the list.
    std::vector<RefPtr<T>> result;
    if (!scene) return result;
    std::vector<Node*> all;
    collectInDrawOrder(scene, all);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        T* t = dynamic_cast<T*>(*it);
        if (t && t->isRunning() && wanted(t)) result.emplace_back(t);
    }
    return result;
}

bool menuTakesTouches(Menu* m) { return m->isEnabled() && m->isVisibleInTree(); }
bool layerTakesTouches(Layer* l) { return l->isTouchEnabled(); }
bool layerTakesBack(Layer* l) { return l->isBackKeyEnabled(); }
bool layerTakesKeysOrBack(Layer* l) { return l->isKeysEnabled() || l->isBackKeyEnabled(); }
}  // namespace

// Lets the focus code use the same walk, so that touches and focus agree on what lies in front.
void collectNodesInDrawOrder(Node* node, std::vector<Node*>& out) { collectInDrawOrder(node, out); }

// The layer keys go to first: the front-most that takes keys or the back key.
Layer* frontKeyLayer(Scene* scene) {
    auto layers = frontToBack<Layer>(scene, layerTakesKeysOrBack);
    // The references end with this function, so a caller that runs a handler must first take its
    // own, as keyNow does.
    return layers.empty() ? nullptr : layers.front().get();
}

void InputDispatcher::queueTouch(TouchPhase phase, int id, Vec2 point) {
    queue_.push_back({Event::Touch, phase, id, point, Key::Back});
}

void InputDispatcher::queueBackKey() { queue_.push_back({Event::Back, TouchPhase::Began, 0, {}, Key::Back}); }

void InputDispatcher::queueKey(Key key, bool down) {
    queue_.push_back({down ? Event::KeyDown : Event::KeyUp, TouchPhase::Began, 0, {}, key});
}

void InputDispatcher::processQueue() {
    std::vector<Event> events;
    // Swapping first keeps the loop valid when a handler queues more input or calls clear(); what
    // it queues waits for the next call.
    events.swap(queue_);
    for (const Event& e : events) {
        if (loop().ended) return;
        switch (e.type) {
        case Event::Touch: touchNow(e.phase, e.id, e.point); break;
        case Event::Back: backKeyNow(); break;
        case Event::KeyDown: keyNow(e.key, true); break;
        case Event::KeyUp: keyNow(e.key, false); break;
        }
    }
}

void InputDispatcher::touchNow(TouchPhase phase, int id, Vec2 point) {
    switch (phase) {
        case TouchPhase::Began: began(id, point); break;
        case TouchPhase::Moved: moved(id, point); break;
        case TouchPhase::Ended: finished(id, point, false); break;
        case TouchPhase::Cancelled: finished(id, point, true); break;
    }
}

void InputDispatcher::backKeyNow() {
    auto layers = frontToBack<Layer>(scene_, layerTakesBack);
    if (!layers.empty()) layers.front()->backKeyPressed();
}

void InputDispatcher::keyNow(Key key, bool down) {
    if (key == Key::Back) {
        if (down) backKeyNow();
        return;
    }
    if (!down) {
        // A release goes to whoever took the press, even if another layer is in front by now. One
        // with no recorded press is dropped.
        auto it = held_.find(key);
        if (it == held_.end()) return;
        Held h = it->second;
        // Erased before the handler runs, so a new press of this key made from inside it is not
        // taken for a repeat.
        held_.erase(it);
        if (Layer* layer = h.layer.get()) {
            if (layer->isRunning()) layer->keyReleased(key);
        } else if (h.focus) {
            focus_.keyUp(key);
        }
        return;
    }
    if (held_.count(key)) keyNow(key, false);  // a lost release: end the old press first
    if (Layer* front = frontKeyLayer(scene_); front && front->isKeysEnabled()) {
        RefPtr<Layer> layer(front);
        if (layer->keyPressed(key)) {
            held_[key].layer = layer.get();
            return;
        }
    }
    held_[key].focus = true;
    focus_.keyDown(key);
}

void InputDispatcher::clear() {
    queue_.clear();
    active_.clear();
    held_.clear();
    focus_.clear();
}

void InputDispatcher::began(int id, Vec2 p) {
    if (active_.count(id)) finished(id, p, true);  // a lost up: end the old touch first
    if (id != kKeyTouchId) focus_.hide();
    Active a;
    a.touch = RefPtr<Touch>(make<Touch>());
    a.touch->id = id;
    a.touch->location = a.touch->previous = a.touch->start = p;
    // The first menu from the front with a button at the point claims the touch, and no layer
    // hears of it.
    for (auto& menu : frontToBack<Menu>(scene_, menuTakesTouches)) {
        if (ImageButton* b = menu->itemAt(p)) {
            a.menu = menu.get();
            a.button = b;
            b->select();
            active_[id] = a;
            return;
        }
    }
    auto layers = frontToBack<Layer>(scene_, layerTakesTouches);
    for (auto& layer : layers) a.layers.emplace_back(layer.get());
    // Recorded before any handler runs, so a handler can already move or end this touch by its id.
    active_[id] = a;
    std::vector<Touch*> set{a.touch.get()};
    for (auto& layer : layers) {
        if (loop().ended) return;
        // A handler called earlier in this loop may have stopped this layer running.
        if (layer->isRunning()) layer->touchesBegan(set);
    }
}

void InputDispatcher::moved(int id, Vec2 p) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Active a = it->second;  // a handler may end this touch
    // The copy shares its Touch object with the stored record, so the location set here becomes
    // the previous one at the next move.
    a.touch->previous = a.touch->location;
    a.touch->location = p;
    if (Menu* menu = a.menu.get()) {
        ImageButton* b = a.button.get();
        if (!b) return;
        // Sliding off the button releases its pressed look and sliding back restores it, while the
        // touch stays bound to that button throughout.
        bool over = menu->isRunning() && menu->itemAt(p) == b;
        if (over && !b->isSelected()) b->select();
        if (!over && b->isSelected()) b->unselect();
        return;
    }
    std::vector<Touch*> set{a.touch.get()};
    for (auto& weak : a.layers) {
        Layer* layer = weak.get();
        if (loop().ended) return;
        if (layer && layer->isRunning()) layer->touchesMoved(set);
    }
}

void InputDispatcher::finished(int id, Vec2 p, bool cancelled) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Active a = it->second;
    // Erased first, so a handler that starts a touch with the same id gets a new record that this
    // call does not remove.
    active_.erase(it);
    a.touch->previous = a.touch->location;
    a.touch->location = p;
    if (Menu* menu = a.menu.get()) {
        ImageButton* b = a.button.get();
        if (!b) return;
        bool over = !cancelled && menu->isRunning() && menu->itemAt(p) == b;
        // The button is not used again after activate(), whose handler may take it off the screen.
        b->unselect();
        if (over) b->activate();
        return;
    }
    std::vector<Touch*> set{a.touch.get()};
    for (auto& weak : a.layers) {
        Layer* layer = weak.get();
        if (loop().ended) return;
        if (!layer || !layer->isRunning()) continue;
        if (cancelled) {
            layer->touchesCancelled(set);
        } else {
            layer->touchesEnded(set);
        }
    }
}

}  // namespace engine
