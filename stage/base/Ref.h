#pragma once
// Reference counting for engine objects. A new object starts with one reference owned by its
// creator; create() functions hand that reference to the release pool (autorelease), so an object
// that nothing retains is released when the pool drains at the end of the frame.
#include <cstddef>
#include <vector>

namespace stage {

class Ref {
public:
    virtual ~Ref();
    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned refCount_ = 1;
};

// The release pool: objects handed to autorelease() are released once when drain() runs.
// The director drains it at the end of every frame; tests may drain it themselves.
class ReleasePool {
public:
    static ReleasePool& instance();
    void add(Ref* obj);
    void drain();
    bool contains(const Ref* obj) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace stage
