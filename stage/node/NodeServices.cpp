#include "stage/node/NodeServices.h"

#include "stage/node/Scheduler.h"

namespace stage {

NodeServices& NodeServices::current() {
    // Never destroyed: nodes released late in the process still reach their services.
    static NodeServices* services = new NodeServices();
    return *services;
}

}  // namespace stage
