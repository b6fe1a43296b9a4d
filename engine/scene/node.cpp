/*
 * The scene tree: who owns a node, where it stands, and when it enters, draws and leaves. A parent
 * holds one reference to each child, and the child points back without owning. children_ stays
 * sorted by z and then by arrival, which insertChild and visit both rely on. Actions and timers
 * live in shared managers under the node's address, so cleanup and the destructor take them out
 * there.
 */
#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <typeinfo>
#include "engine/action/action.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
// One count for all parents. It settles the order of siblings with equal z: later arrivals draw on
// top.
uint64_t nextArrival = 1;

bool drawsBefore(const Node* a, const Node* b, uint64_t arrivalA, uint64_t arrivalB) {
    if (a->getZOrder() != b->getZOrder()) return a->getZOrder() < b->getZOrder();
    return arrivalA < arrivalB;
}
}  // namespace

Node* Node::create() { return make<Node>(); }

Node::Node() = default;

// A child may outlive this node if something else holds it, so its parent pointer is cleared
// before the release.
Node::~Node() {
    ActionManager::shared().removeAll(this);
    Scheduler::shared().unscheduleAll(this);
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// Does nothing for null, for the node itself or for a child that has a parent: to move a node,
// remove it first. A tag of -1 keeps the child's own tag. onEnter comes last, when the child is
// linked and in its place.
void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this || child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = nextArrival++;
    insertChild(child);
    if (running_) child->onEnter();
}

// The binary search needs the list sorted and the child's z_ and arrival_ already set.
void Node::insertChild(Node* child) {
    auto it = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        return drawsBefore(a, b, a->arrival_, b->arrival_);
    });
    children_.insert(it, child);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

// The child leaves the list before its callbacks run, but they can still reach the parent through
// parent_. The autorelease gives back the reference addChild took. Without cleanup, actions and
// timers stay for a node that will be added again.
void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    children_.erase(children_.begin() + static_cast<long>(index));
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // Freed after the current callback, so handlers can go on using it.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Goes from the end and reads the size again each time, so an onExit that removes siblings does
// not upset it.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The arrival number is kept, so a node raised to z 1 and set back to 0 returns to its old place
// among its equals.
void Node::setZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_->insertChild(this);
}

void Node::setOpacity(int opacity) { opacity_ = std::clamp(opacity, 0, 255); }

Affine Node::nodeToParentTransform() const {
    // Negated, so positive degrees turn clockwise with y pointing up.
    double radians = -rotation_ * M_PI / 180.0;
    float cs = static_cast<float>(std::cos(radians));
    float sn = static_cast<float>(std::sin(radians));
    if (rotation_ == 0) {
        cs = 1;
        sn = 0;
    }
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    // Shifts the node so that its anchor lands on position_: a 100 x 50 node anchored at its
    // middle, unturned and unscaled, at (200,100) has its origin at (150,75).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, since the node's own transform must apply first.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// The result is in the parent's coordinates, so points tested against it must be too.
Rect Node::boundingBox() const {
    return nodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

Action* Node::runAction(Action* action) {
    ActionManager::shared().add(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) ActionManager::shared().remove(action);
}

void Node::stopAllActions() { ActionManager::shared().removeAll(this); }

size_t Node::numberOfRunningActions() const { return ActionManager::shared().count(this); }

void Node::schedule(const std::string& key, std::function<void(float)> cb, float interval) {
    Scheduler::shared().schedule(this, key, std::move(cb), interval);
}

void Node::unschedule(const std::string& key) { Scheduler::shared().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Scheduler::shared().isScheduled(this, key);
}

void Node::unscheduleAllSelectors() { Scheduler::shared().unscheduleAll(this); }

// The flag is set before the children enter, so they find their parent running; onExit clears it
// only after they have left.
void Node::onEnter() {
    running_ = true;
    cleanedUp_ = false;
    // Index loop: an onEnter may add children.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
}

void Node::onExit() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
    running_ = false;
}

// Covers the whole subtree and leaves running_ alone, as leaving the scene is onExit's part.
void Node::cleanup() {
    cleanedUp_ = true;
    stopAllActions();
    unscheduleAllSelectors();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

void Node::visit(DrawList& out, const Affine& parentToWorld, int parentOpacity, Color3B parentColor) {
    if (!visible_) return;
    Affine world = parentToWorld * nodeToParentTransform();
    // Integer arithmetic rounds down: 128 under a parent at 128 gives 64.
    int opacity = opacity_ * parentOpacity / 255;
    Color3B color(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                  static_cast<uint8_t>(color_.g * parentColor.g / 255),
                  static_cast<uint8_t>(color_.b * parentColor.b / 255));
    size_t i = 0;
    // Children with negative z draw behind this node and the rest in front. One pass is enough
    // because the list is sorted.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(out, world, opacity, color);
    draw(out, world, opacity, color);
    for (; i < children_.size(); ++i) children_[i]->visit(out, world, opacity, color);
}

std::string Node::className() const { return typeName(typeid(*this)); }

// Drops the namespaces, so engine::Sprite becomes Sprite. If demangling fails, the raw name is
// used.
std::string typeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates with malloc, so the buffer is freed here, after the copy; free
    // accepts null.
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Scene* Scene::create() { return make<Scene>(); }

// The design size is read once, when the scene is made.
Scene::Scene() { setContentSize(loop().design); }

Layer* Layer::create() { return make<Layer>(); }

Layer::Layer() { setContentSize(loop().design); }

}  // namespace engine
