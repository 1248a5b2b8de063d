/*
 * Converts the stored view positions to scene coordinates through the director at each call,
 * keeping no converted copy.
 */
#include "stage/input/Touch.h"

#include "stage/director/Director.h"

namespace stage {

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(view_); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(prevView_); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(startView_); }

}  // namespace stage
