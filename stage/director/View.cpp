/*
 * Builds views and passes GL context attributes straight to the director, so they are one
 * engine-wide setting rather than a property of a view; create() takes the director's view size at
 * that moment.
 */
#include "stage/director/View.h"

#include "stage/base/RefPtr.h"
#include "stage/director/Director.h"

namespace stage {

View* View::create(const std::string& viewName) {
    return createWithFrameSize(viewName, Director::instance().getViewSize());
}

View* View::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    View* view = new View(viewName, frameSize);
    return autoreleased(view);
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) { Director::instance().setContextAttrs(attrs); }
GLContextAttrs View::getGLContextAttrs() { return Director::instance().getContextAttrs(); }

}  // namespace stage
