#include "stage/platform/system/Observer.h"

#include <utility>

#include "stage/base/EngineSlot.h"

namespace stage {

namespace {
// The running engine's handler.
struct ObserverState {
    ServiceObserver::Handler handler;
};
ServiceObserver::Handler& handlerSlot() {
    return engineLocal<ObserverState>("ServiceObserver (the service observer)").handler;
}
}  // namespace

void ServiceObserver::set(Handler handler) { handlerSlot() = std::move(handler); }

void ServiceObserver::report(const std::string& event, const ValueFields& fields) {
    // Copy first, so a handler that replaces itself while running stays alive for this call.
    Handler handler = handlerSlot();
    if (handler) handler(event, fields);
}

}  // namespace stage
