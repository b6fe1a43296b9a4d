// engine/scene: the scene graph.
//
// Node      position, anchor, scale x/y, rotation (degrees, clockwise), opacity
//           0..255, visibility, colour, content size; children in z order
//           (ties in order of arrival; negative z draws under the parent's own
//           image); tags; actions and timers.
// Scene     the root of what is shown; as large as the window.
// Layer     a node as large as the window that can take touch sets and the
//           device back key.
// Sprite    an image file or a sprite-sheet frame; placed by its centre.
// SpriteBatch  a node tied to one sheet image; draws its children as usual.
// Label     TrueType text, optionally word-wrapped in a box; placed by centre.
// Menu      holds image buttons; as large as the window, placed by its
//           bottom-left, so a button left at the menu's origin sits where
//           the menu is put.
// ImageButton  a normal and a pressed image, a handler and a tag.
// FocusRing  an outline drawn around its content box: the keyboard's and
//           gamepad's focus.
//
// A child's position is in its parent's space, whose origin is the parent's
// content bottom-left. Opacity and colour cascade to children. Visibility
// affects drawing and menu hit tests only.
//
// Lifetime: nodes are reference counted (core/ref.h). Removing "with
// clean-up" stops the actions and timers of the node and its whole subtree;
// without clean-up they stay registered and resume if the node comes back.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>
#include <cstring>
#include "engine/core/core.h"

namespace engine {

class Action;
class Touch;
struct SpriteFrame;

// The keys of a keyboard or gamepad, as a screen sees them: arrows or d-pad,
// Tab and Shift+Tab, Enter/Space/A, Escape/Backspace/B, Start.
enum class Key { Up, Down, Left, Right, Next, Previous, Press, Back, Start };

// A type's name without its namespace, as Node::className() gives it.
std::string typeName(const std::type_info& type);

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;

    // Tree. A tag of -1 means no tag.
    void addChild(Node* child, int z = 0, int tag = -1);
    Node* getChildByTag(int tag) const;             // first child with the tag
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);  // absent: nothing
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    const std::vector<Node*>& getChildren() const { return children_; }
    Node* getParent() const { return parent_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getZOrder() const { return z_; }
    void setZOrder(int z);

    // Space.
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPosition(Vec2 p) { position_ = p; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setOpacity(int opacity);                    // clamped to 0..255
    int getOpacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // A node the keyboard's focus can rest on, besides menu buttons (a
    // slider knob); its screen handles the keys while it has the focus.
    void setFocusable(bool on) { focusable_ = on; }
    bool isFocusable() const { return focusable_; }
    // Where the focus starts on its screen (a popup's harmless answer);
    // without one it starts on the button nearest the middle.
    void setFirstFocus(bool on) { firstFocus_ = on; }
    bool isFirstFocus() const { return firstFocus_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }

    // The axis-aligned box of the content rect through this node's own
    // transform, in the parent's space.
    Rect boundingBox() const;
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // True when this node and every ancestor is visible.
    bool isVisibleInTree() const;

    // Actions. Several may run at once; they update in the order started.
    Action* runAction(Action* action);
    void stopAction(Action* action);                 // ended or null: nothing
    void stopAllActions();                           // this node only
    size_t numberOfRunningActions() const;

    // Timers: a member function called every `interval` seconds. Scheduling
    // one already scheduled only changes its interval.
    template <class T>
    void schedule(void (T::*fn)(float), float interval) {
        T* self = static_cast<T*>(this);
        schedule(keyOf(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) { unschedule(keyOf(fn)); }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const { return isScheduled(keyOf(fn)); }
    void schedule(const std::string& key, std::function<void(float)> cb, float interval);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();                   // this node only

    // This node's own timers and actions (not its children's).
    void pauseSchedulerAndActions() { pausedSelf_ = true; }
    void resumeSchedulerAndActions() { pausedSelf_ = false; }
    bool isPausedSelf() const { return pausedSelf_; }

    // In the running scene.
    bool isRunning() const { return running_; }
    // Removed with clean-up (and not entered again since).
    bool isCleanedUp() const { return cleanedUp_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops the actions and timers of this node and its whole subtree.
    void cleanup();

    // Drawing: children with negative z, then draw(), then the rest.
    virtual void visit(DrawList& out, const Affine& parentToWorld, int parentOpacity,
                       Color3B parentColor);
    virtual void draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) {}

    // Describing, for the state dump.
    virtual std::string className() const;           // the dynamic type, typeName() of it
    virtual std::string imageName() const { return {}; }
    virtual std::string frameName() const { return {}; }
    virtual std::string text() const { return {}; }
    virtual bool hasText() const { return false; }

    template <class F>
    static std::string keyOf(F fn) {
        std::string key(sizeof(fn), '\0');
        std::memcpy(key.data(), &fn, sizeof(fn));
        return key;
    }

private:
    void insertChild(Node* child);
    void detachChild(size_t index, bool cleanup);

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    int tag_ = -1, z_ = 0;
    uint64_t arrival_ = 0;
    Vec2 position_, anchor_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    int opacity_ = 255;
    bool visible_ = true, focusable_ = false, firstFocus_ = false;
    Color3B color_;
    Size contentSize_;
    bool running_ = false, cleanedUp_ = false, pausedSelf_ = false;
    // Blinks stacked on one node share the visibility from before the first.
    int blinkDepth_ = 0;
    bool blinkBase_ = true;
    friend class Blink;
};

class Scene : public Node {
public:
    static Scene* create();
    Scene();
};

class Layer : public Node {
public:
    static Layer* create();
    Layer();

    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBackKeyEnabled(bool on) { backKeyEnabled_ = on; }
    bool isBackKeyEnabled() const { return backKeyEnabled_; }

    // Touches in design coordinates; moved, ended and cancelled come only
    // for touches whose began this layer received.
    virtual void touchesBegan(const std::vector<Touch*>& touches) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches) {}
    virtual void backKeyPressed() {}

    // Keys (not the back key) go to the front-most layer that takes keys or
    // the back key, when it takes keys; whatever it does not take (false)
    // moves the focus over the buttons. A key's release goes to whoever got
    // its press.
    void setKeysEnabled(bool on) { keysEnabled_ = on; }
    bool isKeysEnabled() const { return keysEnabled_; }
    virtual bool keyPressed(Key key) { return false; }
    virtual void keyReleased(Key key) {}
    // True for a layer that shows a focus of its own (a board cursor): while
    // it takes the keys the buttons' ring is not drawn.
    virtual bool drawsOwnFocus() const { return false; }

private:
    bool touchEnabled_ = false, backKeyEnabled_ = false, keysEnabled_ = false;
};

class Sprite : public Node {
public:
    static Sprite* create();                                   // no image
    static Sprite* create(const std::string& file);            // an image file
    static Sprite* createWithSpriteFrameName(const std::string& frame);
    Sprite();

    // Re-initialise from another image: keeps position, anchor, scale,
    // rotation, opacity, visibility, children and actions. A missing one
    // leaves the sprite unchanged and returns false.
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& frame);
    void setDisplayFrame(const SpriteFrame* frame);

    Texture* texture() const { return texture_.get(); }
    std::string imageName() const override { return image_; }
    std::string frameName() const override { return frame_; }
    void draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;          // texture pixels, y down
    bool rotated_ = false;
    Vec2 offset_;        // trimmed quad's bottom-left inside the content box
    Size quadSize_;
    std::string image_, frame_;
};

class SpriteBatch : public Node {
public:
    static SpriteBatch* create(const std::string& image, int capacity);
    SpriteBatch();
    std::string imageName() const override { return image_; }

private:
    RefPtr<Texture> texture_;
    std::string image_;
};

class Label : public Node {
public:
    static Label* create(const std::string& text, const std::string& font, float size);
    // Word-wrapped to box.width with each line centred; box.height 0 means as
    // tall as the text, else the block is centred vertically in it.
    static Label* create(const std::string& text, const std::string& font, float size, Size box);
    Label();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    std::string text() const override { return text_; }
    bool hasText() const override { return true; }
    void draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) override;

private:
    void layout();
    std::string text_, font_;
    float size_ = 12;
    Size box_;
    bool boxed_ = false;
    std::vector<std::string> lines_;
    RefPtr<Texture> rendered_;
    float renderedDensity_ = 1;
    bool dirty_ = true;
};

using MenuHandler = std::function<void(Ref* sender)>;

// A handler that calls target->fn(sender) while the target is alive and not
// cleaned up.
template <class T>
MenuHandler handler(T* target, void (T::*fn)(Ref*)) {
    Weak<T> weak(target);
    return [weak, fn](Ref* sender) {
        T* t = weak.get();
        if (t && !t->isCleanedUp()) (t->*fn)(sender);
    };
}

class ImageButton : public Node {
public:
    static ImageButton* create(Sprite* normal, Sprite* pressed, MenuHandler h = {});
    static ImageButton* fromFrames(const std::string& normal, const std::string& pressed,
                                   MenuHandler h = {});
    static ImageButton* fromFiles(const std::string& normal, const std::string& pressed,
                                  MenuHandler h = {});
    ImageButton();

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setHandler(MenuHandler h) { handler_ = std::move(h); }
    bool hasHandler() const { return bool(handler_); }
    bool isSelected() const { return selected_; }
    void select();
    void unselect();
    void activate();                     // calls the handler with this button
    Sprite* normalImage() const { return normal_; }
    Sprite* pressedImage() const { return pressed_; }
    std::string imageName() const override;
    std::string frameName() const override;

private:
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    MenuHandler handler_;
    bool enabled_ = true, selected_ = false;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(ImageButton* item);
    static Menu* create(std::initializer_list<ImageButton*> items);
    Menu();

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The visible, enabled button under a point of world space, if any.
    ImageButton* itemAt(Vec2 world) const;

private:
    bool enabled_ = true;
};

// An outline around its content box (2 points outside it), tinted by its
// colour; placed by its bottom-left like a layer.
class FocusRing : public Node {
public:
    static FocusRing* create();
    void draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) override;
};

}  // namespace engine
