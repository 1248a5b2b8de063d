#pragma once
// How work that finishes later (an HTTP answer, a decoded picture, a task for the main queue)
// finds out whether the one it was for is still there. The receiver owns a Lifetime; the work is
// given a LifetimeRef to it, which turns dead when the Lifetime is destroyed or renewed. An answer
// for a receiver that is gone is dropped, unread.
//
// A Lifetime is made, renewed and destroyed on the main thread; a LifetimeRef may be copied and
// asked on any thread (a worker may skip work nobody waits for any more).
#include <memory>
#include <utility>

namespace stage {

class LifetimeRef {
public:
    // A reference to no receiver: the work is for no one in particular and is never dropped.
    LifetimeRef() = default;

    // Whether the work should still be delivered: no receiver was named, or it is still alive.
    bool alive() const { return !bound_ || !token_.expired(); }
    // Whether a receiver was named at all.
    bool bound() const { return bound_; }

private:
    friend class Lifetime;
    explicit LifetimeRef(std::weak_ptr<const int> token) : token_(std::move(token)), bound_(true) {}
    std::weak_ptr<const int> token_;
    bool bound_ = false;
};

class Lifetime {
public:
    Lifetime() = default;
    // Neither copied nor moved: a copy would be a second receiver answering to the same refs.
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    LifetimeRef ref() const { return LifetimeRef(token_); }
    // Every reference handed out so far turns dead (work still to come for it is dropped); new
    // ones are alive again.
    void renew() { token_ = std::make_shared<const int>(0); }

    // fn wrapped so that it runs only while this receiver is alive.
    template <class F>
    auto guard(F fn) const {
        return [ref = ref(), fn = std::move(fn)](auto&&... args) {
            if (ref.alive()) fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace stage
