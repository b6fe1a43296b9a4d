// Private to engine/asset.
#pragma once
#include "engine/core/ref.h"

namespace engine {

// Takes over the one reference a freshly constructed object starts with.
template <class T>
RefPtr<T> adopt(T* obj) {
    RefPtr<T> ptr(obj);
    obj->release();
    return ptr;
}

}  // namespace engine
