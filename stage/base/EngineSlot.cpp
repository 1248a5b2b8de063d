#include "stage/base/EngineSlot.h"

#include <cstdlib>

#include "stage/base/Log.h"

namespace stage {

void engineServiceMissing(const char* name) {
    logError("engine", "%s was reached while no engine runs (an engine is made by its host, Engine::create)", name);
    std::abort();
}

EngineLocals::~EngineLocals() {
    // The last made goes first: a local may use one made before it while it goes.
    while (!entries_.empty()) entries_.pop_back();
}

}  // namespace stage
