/*
 * Counts references and deletes an object when the last one goes; the pool keeps plain pointers,
 * each standing for one release still owed, so an object added twice is released twice.
 */
#include "stage/base/Ref.h"

#include "stage/base/EngineSlot.h"

#include <algorithm>
#include <cassert>

namespace stage {

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

ReleasePool& ReleasePool::instance() { return engineService<ReleasePool>("ReleasePool (the release pool)"); }

void ReleasePool::add(Ref* obj) { objects_.push_back(obj); }

void ReleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others: loop until empty.
    while (!objects_.empty()) {
        // Taken out first, because a destructor that calls add() would otherwise grow the vector
        // being walked.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* obj : batch) obj->release();
    }
}

bool ReleasePool::contains(const Ref* obj) const {
    return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace stage
