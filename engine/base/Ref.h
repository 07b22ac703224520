#pragma once
// Intrusive reference counting. A Ref starts with one reference owned by its creator; release()
// deletes it when the count reaches zero; autorelease() hands that reference to the per-frame
// pool, which drops it when the frame ends.
//
//   class Badge : public Ref {
//   public:
//       static Badge* create() { return autoreleased(new Badge); }  // every factory's pattern
//   };
//   Badge* badge = Badge::create();  // the pool drops it when the frame ends...
//   RefPtr<Badge> kept(badge);       // ...unless something keeps it: RefPtr retains it and
//                                    // releases it when it goes; a parent node retains a child
#include <cstdint>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    uint32_t refCount_ = 1;
};

// Hands a new object to the autorelease pool: the pattern every engine factory follows.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Creates an autoreleased object of a type with a public constructor.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

// Owning smart pointer over an intrusive count: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference the caller already owns (no extra retain).
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

}  // namespace engine
