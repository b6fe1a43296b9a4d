#pragma once
// Text helpers the screens share: numbers into their label formats, and
// labels in the game's bold face.
#include <cstdio>
#include <string>
#include "engine/engine.h"

namespace screens {

inline constexpr const char* kLabelFont = "tahomabd.ttf";

// One int into a printf pattern; bounded, so a long pattern is cut, never overrun.
inline std::string formatInt(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

inline engine::Label* makeLabel(const std::string& text, float size, engine::Color3B colour,
                                float x, float y) {
    engine::Label* l = engine::Label::create(text, kLabelFont, size);
    l->setColor(colour);
    l->setPosition(x, y);
    return l;
}

}  // namespace screens
