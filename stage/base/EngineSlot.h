#pragma once
// Where each engine service is found while the engine runs. The engine object (director/Engine)
// makes the services in its written order, puts each in its slot, and empties the slots again in
// the reverse order when it stops. A service's accessor hands out what is in its slot; one called
// while no engine runs ends the program with a line naming the service: an engine is made only by
// its host (Engine::create), never behind its back, and one that stopped stays stopped.
//
// State that belongs to the running engine but is no service of its own (the URL launcher, the
// Java bridge, the service observer, the scene registry, the random generator) is an engine
// local: made in the engine on its first use and destroyed with it, so two engines made one
// after the other never share it.
#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace stage {

// Ends the program: the service `name` was reached while no engine runs. Logged, then abort().
[[noreturn]] void engineServiceMissing(const char* name);

template <class T>
class EngineSlot {
public:
    static T* get() { return ptr_.load(std::memory_order_acquire); }
    static void set(T* service) { ptr_.store(service, std::memory_order_release); }

private:
    static inline std::atomic<T*> ptr_{nullptr};
};

// The running engine's service of type T; `name` is what the line says when none runs.
template <class T>
T& engineService(const char* name) {
    T* service = EngineSlot<T>::get();
    if (!service) engineServiceMissing(name);
    return *service;
}

// The engine's locals (see above), owned by the engine, destroyed in the reverse order they were
// made. Any thread.
class EngineLocals {
public:
    EngineLocals() = default;
    ~EngineLocals();
    EngineLocals(const EngineLocals&) = delete;
    EngineLocals& operator=(const EngineLocals&) = delete;

    template <class T>
    T& get() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_)
            if (*e.type == typeid(T)) return *static_cast<T*>(e.value.get());
        auto* made = new T();
        entries_.push_back(Entry{&typeid(T), Holder(made, [](void* p) { delete static_cast<T*>(p); })});
        return *made;
    }

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        const std::type_info* type;
        Holder value;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The running engine's local of type T, made on its first use; `name` as for engineService.
template <class T>
T& engineLocal(const char* name) {
    return engineService<EngineLocals>(name).template get<T>();
}

}  // namespace stage
