/*
 * Makes views already handed to the release pool; the default frame size and the context
 * attributes live in the director, so nothing is kept here between calls.
 */
#include "stage/director/GLView.h"

#include "stage/base/RefPtr.h"
#include "stage/director/Director.h"

namespace stage {

GLView* GLView::create(const std::string& viewName) {
    return createWithFrameSize(viewName, Director::instance().getViewSize());
}

GLView* GLView::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    GLView* view = new GLView(viewName, frameSize);
    // A caller that keeps the view beyond the frame must retain it.
    return autoreleased(view);
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { Director::instance().setContextAttrs(attrs); }
GLContextAttrs GLView::getGLContextAttrs() { return Director::instance().getContextAttrs(); }

}  // namespace stage
