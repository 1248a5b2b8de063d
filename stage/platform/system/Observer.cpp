#include "stage/platform/system/Observer.h"

#include <utility>

namespace stage {

namespace {
ServiceObserver::Handler& handlerSlot() {
    static ServiceObserver::Handler handler;
    return handler;
}
}  // namespace

void ServiceObserver::set(Handler handler) { handlerSlot() = std::move(handler); }

void ServiceObserver::report(const std::string& event, const ValueFields& fields) {
    // Copy first, so a handler that replaces itself while running stays alive for this call.
    Handler handler = handlerSlot();
    if (handler) handler(event, fields);
}

}  // namespace stage
