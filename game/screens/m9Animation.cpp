/*
 * Plays numbered frames from the sprite-frame cache on one child sprite. createAnimation makes the
 * sprite, gathers its frames and runs them as one action; a limited run ends by calling
 * releaseAnimation, which takes the node off its parent. The position is kept in the node as well
 * as on the sprite, so it may be set before or after createAnimation.
 */
#include "game/screens/m9Animation.h"

#include <cstdio>
#include <vector>

namespace {
constexpr int kSpriteTag = 555;
}

m9Animation* m9Animation::create() { return engine::make<m9Animation>(); }

std::string m9Animation::frameName(const std::string& name, int index) {
    char buf[256];
    // A zero pads single digits only: "Pdust_" gives "Pdust_09.png" for 9 and "Pdust_10.png" for
    // 10.
    std::snprintf(buf, sizeof buf, index < 10 ? "%s0%d.png" : "%s%d.png", name.c_str(), index);
    return buf;
}

void m9Animation::createAnimation(const std::string& name, int count, float delay, int repeat) {
    animSprite = engine::Sprite::createWithSpriteFrameName(frameName(name, 1));
    animSprite->setPosition(animPosition_);
    addChild(animSprite, 0, kSpriteTag);

    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::get();
    std::vector<const engine::SpriteFrame*> frames;
    for (int i = 1; i <= count; ++i)
        if (const engine::SpriteFrame* f = cache.frame(frameName(name, i))) frames.push_back(f);

    // Missing frames (already logged by the cache) still take their time, so
    // a one-shot effect goes away when it would have.
    engine::Action* once =
        frames.empty() ? static_cast<engine::Action*>(engine::DelayTime::create(delay * count))
                       : engine::Animate::create(engine::Animation::create(frames, delay));
    engine::Action* action;
    // A negative count plays for ever too, and such a run never reaches releaseAnimation by
    // itself.
    if (repeat <= 0) {
        action = engine::RepeatForever::create(once);
    } else {
        action = engine::Sequence::create(
            {engine::Repeat::create(once, repeat),
             engine::CallFunc::create(this, &m9Animation::releaseAnimation)});
    }
    animAction = action;
    animSprite->runAction(action);
}

void m9Animation::setAnimPosition(int x, int y) {
    animPosition_ = {static_cast<float>(x), static_cast<float>(y)};
    if (animSprite) animSprite->setPosition(animPosition_);
}

void m9Animation::releaseAnimation() {
    if (!animSprite) return;
    // Cleared before the removal, so a further call stops at the check above.
    animSprite = nullptr;
    removeFromParent(true);
}
