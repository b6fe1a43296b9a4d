/*
 * Buttons made of one or two images, and the menu that finds the button under a point. A button
 * holds its images as children and shows one at a time: select and unselect swap them, and
 * activate runs the handler. The menu only answers which button was hit; selecting and activating
 * are left to the caller.
 */
#include "engine/scene/scene.h"

namespace engine {

ImageButton* ImageButton::create(Sprite* normal, Sprite* pressed, MenuHandler h) {
    ImageButton* b = make<ImageButton>();
    // normal_ is filled even when no sprite is given, so select and unselect can use it untested.
    // pressed_ may stay null, and the normal image then shows in both states.
    b->normal_ = normal ? normal : Sprite::create();
    b->pressed_ = pressed;
    b->handler_ = std::move(h);
    // The normal image alone sets the size, and with it the area that Menu::itemAt tests.
    b->setContentSize(b->normal_->getContentSize());
    for (Sprite* s : {b->normal_, b->pressed_}) {
        if (!s) continue;
        s->setAnchorPoint({0, 0});
        s->setPosition(0, 0);
        b->addChild(s);
    }
    if (b->pressed_) b->pressed_->setVisible(false);
    return b;
}

ImageButton* ImageButton::fromFrames(const std::string& normal, const std::string& pressed, MenuHandler h) {
    return create(Sprite::createWithSpriteFrameName(normal), Sprite::createWithSpriteFrameName(pressed), std::move(h));
}

ImageButton* ImageButton::fromFiles(const std::string& normal, const std::string& pressed, MenuHandler h) {
    return create(Sprite::create(normal), Sprite::create(pressed), std::move(h));
}

ImageButton::ImageButton() { setAnchorPoint({0.5f, 0.5f}); }

void ImageButton::select() {
    selected_ = true;
    if (pressed_) {
        pressed_->setVisible(true);
        normal_->setVisible(false);
    }
}

void ImageButton::unselect() {
    selected_ = false;
    normal_->setVisible(true);
    if (pressed_) pressed_->setVisible(false);
}

void ImageButton::activate() {
    if (!enabled_) return;
    MenuHandler h = handler_;  // the handler may replace or free this button's screen
    // Read no member after this call, as the button may be gone.
    if (h) h(this);
}

std::string ImageButton::imageName() const { return normal_ ? normal_->imageName() : std::string(); }
std::string ImageButton::frameName() const { return normal_ ? normal_->frameName() : std::string(); }

Menu* Menu::create() { return make<Menu>(); }

Menu* Menu::create(ImageButton* item) {
    Menu* m = make<Menu>();
    if (item) m->addChild(item);
    return m;
}

Menu* Menu::create(std::initializer_list<ImageButton*> items) {
    Menu* m = make<Menu>();
    for (ImageButton* item : items) {
        if (item) m->addChild(item);
    }
    return m;
}

Menu::Menu() { setContentSize(loop().design); }

// Walks the children from last to first, so where buttons overlap the one drawn on top wins.
// Hidden and disabled buttons are passed over, and one beneath them can be hit. Only direct
// children are looked at.
ImageButton* Menu::itemAt(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    const auto& items = getChildren();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(*it);
        if (!b || !b->isVisible() || !b->isEnabled()) continue;
        if (b->boundingBox().containsPoint(local)) return b;
    }
    return nullptr;
}

}  // namespace engine
