#pragma once
// The owning handle of reference-counted objects: a RefPtr holds one reference for as long as it
// lives (retain on taking, release on letting go), so ownership is never balanced by hand.
#include <cstddef>
#include <utility>

#include "stage/base/Ref.h"

namespace stage {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a reference of its own: the pointer's other owners keep theirs.
    explicit RefPtr(T* object) : object_(object) {
        if (object_) object_->retain();
    }
    // Takes over the creator's reference of an object just made with `new` (no retain).
    static RefPtr adopt(T* object) {
        RefPtr p;
        p.object_ = object;
        return p;
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~RefPtr() {
        if (object_) object_->release();
    }
    RefPtr& operator=(const RefPtr& other) {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Holds `object` instead (retained first, so resetting to the object already held is safe).
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = std::exchange(object_, object);
        // Last: releasing may free objects whose destructors come back to this handle.
        if (old) old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const T* other) const { return object_ == other; }

private:
    T* object_ = nullptr;
};

// The one way create() functions make their objects. Allocation uses plain `new`, which throws
// std::bad_alloc when memory runs out, so a null result only ever means a refused init step.
// The creator's reference goes to the release pool (autorelease).
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Runs the init step; a refused init frees the object and gives null.
template <class T, class Init>
T* initAndAutorelease(T* object, Init&& init) {
    if (!init(*object)) {
        object->release();  // the creator's reference was the only one: this frees it
        return nullptr;
    }
    return autoreleased(object);
}

template <class T>
T* initAndAutorelease(T* object) {
    return initAndAutorelease(object, [](T& o) { return o.init(); });
}

}  // namespace stage
