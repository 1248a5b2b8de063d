#pragma once
// The platform view the app draws into. Its frame size in pixels is the director's window size.
#include <string>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"

namespace stage {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
    bool operator==(const GLContextAttrs&) const = default;
};

class View : public Ref {
public:
    // A view of the host's window size (the running engine's view size, EngineConfig::viewSize).
    static View* create(const std::string& viewName);
    static View* createWithFrameSize(const std::string& viewName, const Size& frameSize);
    // What the app asks of the GL context, kept by the running engine's director.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return name_; }
    const Size& getFrameSize() const { return frameSize_; }
    void setFrameSize(const Size& size) { frameSize_ = size; }

private:
    View(const std::string& name, const Size& size) : name_(name), frameSize_(size) {}
    std::string name_;
    Size frameSize_;
};

}  // namespace stage
