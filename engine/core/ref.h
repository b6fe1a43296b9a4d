// Reference counting for everything the scene owns.
//
// Objects start with one reference held by the autorelease pool, which the
// director drains after every step and every input dispatch. So a node made
// in a callback lives until that callback returns, and a node removed in a
// handler is freed only after the handler is done. Weak<T> reads empty once
// the object is freed: use it for handles that must not outlive their node.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Ref;

// Shared by an object and its weak handles; obj is cleared when it dies.
struct RefToken {
    Ref* obj = nullptr;
};

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    int refCount() const { return refs_; }
    const std::shared_ptr<RefToken>& token() const { return token_; }

private:
    int refs_ = 1;
    std::shared_ptr<RefToken> token_;
};

// Holds every object made in the current callback until the pool drains.
class AutoreleasePool {
public:
    static void add(Ref* obj);
    static void drain();
    static size_t pending();
};

// Makes an object the way every factory does: new, then handed to the pool.
template <class T, class... Args>
T* make(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    obj->autorelease();
    return obj;
}

// A handle that reads empty once its object has been freed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* obj) { reset(obj); }
    Weak& operator=(T* obj) { reset(obj); return *this; }
    void reset(T* obj = nullptr) { token_ = obj ? obj->token() : nullptr; }
    T* get() const { return token_ && token_->obj ? static_cast<T*>(token_->obj) : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    std::shared_ptr<RefToken> token_;
};

// A strong handle: retains while held.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* obj) : obj_(obj) { if (obj_) obj_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.obj_) {}
    RefPtr(RefPtr&& o) noexcept : obj_(o.obj_) { o.obj_ = nullptr; }
    ~RefPtr() { if (obj_) obj_->release(); }
    RefPtr& operator=(RefPtr o) { std::swap(obj_, o.obj_); return *this; }
    T* get() const { return obj_; }
    T* operator->() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    T* obj_ = nullptr;
};

}  // namespace engine
