// Private to engine/audio.
#pragma once

namespace engine {

// 0..1; anything not a number counts as silence.
inline float clampVolume(float v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

}  // namespace engine
