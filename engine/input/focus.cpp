// The focus of keys and gamepad: which buttons it can reach, where an arrow
// takes it, and the ring drawn over the scene.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/input.h"

namespace engine {

void collectNodesInDrawOrder(Node* node, std::vector<Node*>& out);
Layer* frontKeyLayer(Scene* scene);

namespace {

Rect worldBox(const Node* n) {
    Size s = n->getContentSize();
    return n->nodeToWorldTransform().applyRect(Rect(0, 0, s.width, s.height));
}

Vec2 centre(const Node* n) {
    Rect r = worldBox(n);
    return {r.midX(), r.midY()};
}

bool isAncestor(const Node* ancestor, const Node* n) {
    for (const Node* p = n; p; p = p->getParent())
        if (p == ancestor) return true;
    return false;
}

bool insideButton(const Node* n) {
    for (const Node* p = n->getParent(); p; p = p->getParent())
        if (dynamic_cast<const ImageButton*>(p)) return true;
    return false;
}

int treeOpacity(const Node* n) {
    int opacity = 255;
    for (const Node* p = n; p; p = p->getParent()) opacity = opacity * p->getOpacity() / 255;
    return opacity;
}

bool reachable(Node* n) {
    if (!n->isRunning()) return false;
    if (auto* b = dynamic_cast<ImageButton*>(n)) {
        auto* menu = dynamic_cast<Menu*>(b->getParent());
        // A button that does nothing (a bare picture in a menu) is no stop for the ring.
        return menu && menu->isEnabled() && b->isVisible() && b->isEnabled() && b->hasHandler() &&
               menu->isVisibleInTree();
    }
    return n->isFocusable() && n->isVisibleInTree();
}

// A picture drawn later that holds the whole target and is well larger (a
// popup's panel, the next screen's background) hides it from the focus;
// pieces drawn over a button (its text, a mark, a face of its own size) do
// not.
bool covered(const std::vector<Node*>& all, size_t index) {
    const Node* target = all[index];
    Rect box = worldBox(target);
    const float slack = 1;
    for (size_t j = index + 1; j < all.size(); ++j) {
        const auto* s = dynamic_cast<const Sprite*>(all[j]);
        if (!s || !s->texture() || s->texture()->transparent || isAncestor(target, s) || insideButton(s)) continue;
        if (!s->isVisibleInTree() || treeOpacity(s) == 0) continue;
        Rect r = worldBox(s);
        if (r.size.width * r.size.height < 2 * box.size.width * box.size.height) continue;
        if (r.minX() <= box.minX() + slack && r.minY() <= box.minY() + slack && r.maxX() >= box.maxX() - slack &&
            r.maxY() >= box.maxY() - slack)
            return true;
    }
    return false;
}

// Top row first, each row left to right; centres within 20 points of a
// row's top are in that row.
std::vector<Node*> readingOrder(std::vector<Node*> nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), [](Node* a, Node* b) { return centre(a).y > centre(b).y; });
    for (size_t start = 0; start < nodes.size();) {
        float top = centre(nodes[start]).y;
        size_t end = start + 1;
        while (end < nodes.size() && centre(nodes[end]).y > top - 20) ++end;
        std::stable_sort(nodes.begin() + long(start), nodes.begin() + long(end),
                         [](Node* a, Node* b) { return centre(a).x < centre(b).x; });
        start = end;
    }
    return nodes;
}

Vec2 direction(Key key) {
    switch (key) {
    case Key::Up: return {0, 1};
    case Key::Down: return {0, -1};
    case Key::Left: return {-1, 0};
    case Key::Right: return {1, 0};
    default: return {0, 0};
    }
}

}  // namespace

std::vector<Node*> FocusNavigator::targets() const {
    std::vector<Node*> result;
    if (!scene_) return result;
    std::vector<Node*> all;
    collectNodesInDrawOrder(scene_, all);
    for (size_t i = 0; i < all.size(); ++i)
        if (reachable(all[i]) && !covered(all, i)) result.push_back(all[i]);
    return result;
}

// The focus if it can still be reached, else the screen's first focus, else
// the target nearest the middle of the screen (where a screen's main button
// usually is).
Node* FocusNavigator::validFocus(const std::vector<Node*>& targets) {
    Node* f = focus_.get();
    if (f && std::find(targets.begin(), targets.end(), f) != targets.end()) return f;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if ((*it)->isFirstFocus()) {
            focus_ = *it;
            return *it;
        }
    }
    Size win = loop().design;
    Vec2 middle{win.width / 2, win.height / 2};
    Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Node* n : readingOrder(targets)) {
        Vec2 d = centre(n) - middle;
        float distance = std::hypot(d.x, d.y);
        if (distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    focus_ = best;
    return best;
}

// An arrow goes to the nearest target on that side, what lies off the line
// counting three times; Next and Previous step through reading order, round.
void FocusNavigator::move(Key key, const std::vector<Node*>& targets) {
    Node* from = validFocus(targets);
    if (!from) return;
    if (key == Key::Next || key == Key::Previous) {
        std::vector<Node*> order = readingOrder(targets);
        long n = long(order.size());
        long i = std::find(order.begin(), order.end(), from) - order.begin();
        focus_ = order[size_t(((key == Key::Next ? i + 1 : i - 1) % n + n) % n)];
        return;
    }
    Vec2 dir = direction(key), origin = centre(from);
    Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Node* n : targets) {
        Vec2 d = centre(n) - origin;
        float along = d.x * dir.x + d.y * dir.y;
        float off = std::abs(d.x * dir.y - d.y * dir.x);
        if (n == from || along < 1) continue;
        if (along + 3 * off < bestScore) {
            best = n;
            bestScore = along + 3 * off;
        }
    }
    if (best) focus_ = best;
}

void FocusNavigator::keyDown(Key key) {
    std::vector<Node*> all = targets();
    if (!shown_) {
        // The first key shows where the focus is, and does nothing else.
        shown_ = true;
        validFocus(all);
        return;
    }
    if (key == Key::Press || key == Key::Start) {
        auto* b = dynamic_cast<ImageButton*>(validFocus(all));
        if (!b) return;
        b->select();
        pressed_ = b;
        return;
    }
    move(key, all);
}

// As a finger lifted over the button: it fires if it still has the focus and
// can still be pressed.
void FocusNavigator::keyUp(Key key) {
    if (key != Key::Press && key != Key::Start) return;
    ImageButton* b = pressed_.get();
    pressed_.reset();
    if (!b) return;
    RefPtr<ImageButton> hold(b);
    b->unselect();
    std::vector<Node*> all = targets();
    if (focus_.get() == b && std::find(all.begin(), all.end(), b) != all.end()) b->activate();
}

void FocusNavigator::hide() { shown_ = false; }

Node* FocusNavigator::focused() {
    if (!shown_) return nullptr;
    Layer* front = frontKeyLayer(scene_);
    if (front && front->isKeysEnabled() && front->drawsOwnFocus()) return nullptr;
    return validFocus(targets());
}

void FocusNavigator::draw(DrawList& out) {
    Node* f = focused();
    if (!f) return;
    if (!ring_) ring_ = RefPtr<FocusRing>(FocusRing::create());
    Rect box = worldBox(f);
    ring_->setPosition(box.origin);
    ring_->setContentSize(box.size);
    ring_->visit(out, Affine{}, 255, color_);
}

void FocusNavigator::clear() {
    focus_.reset();
    pressed_.reset();
    shown_ = false;
}

}  // namespace engine
