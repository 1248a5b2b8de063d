/*
 * Hands out the node services context, fetched through engineService on each call.
 */
#include "stage/node/NodeServices.h"

#include "stage/base/EngineSlot.h"

#include "stage/node/Scheduler.h"

namespace stage {

NodeServices& NodeServices::instance() { return engineService<NodeServices>("NodeServices (node services)"); }

}  // namespace stage
