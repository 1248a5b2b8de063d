/*
 * Creates listeners as autoreleased objects: the caller owns no reference, and the dispatcher's
 * own reference keeps a registered one alive.
 */
#include "stage/input/EventListener.h"

#include "stage/base/RefPtr.h"

namespace stage {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne());
}

EventListenerKeyboard* EventListenerKeyboard::create() { return autoreleased(new EventListenerKeyboard()); }

}  // namespace stage
