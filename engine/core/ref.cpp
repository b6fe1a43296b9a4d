#include "engine/core/ref.h"

#include <cassert>
#include <vector>

namespace engine {

namespace {
// Never destroyed: objects still waiting for a drain when the process ends
// stay held by the pool rather than freed in an arbitrary order at exit.
std::vector<Ref*>& pool() {
    static auto* objects = new std::vector<Ref*>;
    return *objects;
}
}  // namespace

Ref::Ref() : token_(std::make_shared<RefToken>()) { token_->obj = this; }

Ref::~Ref() { token_->obj = nullptr; }

void Ref::retain() { ++refs_; }

void Ref::release() {
    assert(refs_ > 0 && "released more often than retained");
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* obj) { pool().push_back(obj); }

// Releasing may free objects whose destructors autorelease more, so drain
// until the pool stays empty.
void AutoreleasePool::drain() {
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* obj : batch) obj->release();
    }
}

size_t AutoreleasePool::pending() { return pool().size(); }

}  // namespace engine
