#pragma once
// Where each engine service is found while the engine runs. The engine object (director/Engine)
// makes the services in its written order, puts each in its slot, and empties the slots again in
// the reverse order when it stops. The services' accessors (getInstance, instance, current) hand
// out what is in the slot; the first accessor called while no engine runs starts one, through the
// starter the engine registers, so a tool or a test that asks for one service gets the whole
// engine, in order.
#include <atomic>

namespace stage {

using EngineStarter = void (*)();
// Registered once by the engine object. Any thread.
void setEngineStarter(EngineStarter starter);
// Starts the engine unless it runs (serialised: two threads asking at once start it once).
// Aborts with a message when no engine was linked in.
void ensureEngineStarted();

template <class T>
class EngineSlot {
public:
    static T* get() { return ptr_.load(std::memory_order_acquire); }
    static void set(T* service) { ptr_.store(service, std::memory_order_release); }

private:
    static inline std::atomic<T*> ptr_{nullptr};
};

// The running engine's service of type T (the engine is started first when none runs).
template <class T>
T& engineService() {
    T* service = EngineSlot<T>::get();
    if (!service) {
        ensureEngineStarted();
        service = EngineSlot<T>::get();
    }
    return *service;
}

}  // namespace stage
