// A small node that plays numbered sprite-sheet frames on one sprite, for
// ever or a set number of times (then it removes itself).
//
//   m9Animation* a = m9Animation::create();
//   a->createAnimation("Pdust_", 24, 0.05f, 1);   // Pdust_01.png .. Pdust_24.png
//   a->setAnimPosition(240, 400);
//   parent->addChild(a);
//
// The frames must already be in the sprite-frame cache.
#pragma once
#include <string>

#include "engine/engine.h"

class m9Animation : public engine::Layer {
public:
    static m9Animation* create();

    // Frames `name` + "01".."09", then `name` + "10".. up to `count`, each
    // shown `delay` seconds; `repeat` 0 plays for ever, else that many times
    // and then releases the node.
    void createAnimation(const std::string& name, int count, float delay, int repeat);
    // Places the sprite inside the node.
    void setAnimPosition(int x, int y);
    // Removes the node from its parent; a second call does nothing.
    void releaseAnimation();

    // The frame name for frame `index` (counting from 1).
    static std::string frameName(const std::string& name, int index);

    engine::Sprite* animSprite = nullptr;   // null once released
    engine::Weak<engine::Action> animAction;

private:
    engine::Vec2 animPosition_;
};
