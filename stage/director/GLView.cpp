#include "stage/director/GLView.h"

#include "stage/base/RefPtr.h"

namespace stage {

namespace {
Size g_defaultFrameSize{800.f, 480.f};
GLContextAttrs g_contextAttrs;
}  // namespace

GLView* GLView::create(const std::string& viewName) { return createWithFrameSize(viewName, g_defaultFrameSize); }

GLView* GLView::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    GLView* view = new GLView(viewName, frameSize);
    return autoreleased(view);
}

void GLView::setDefaultFrameSize(const Size& size) { g_defaultFrameSize = size; }
Size GLView::getDefaultFrameSize() { return g_defaultFrameSize; }
void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

}  // namespace stage
