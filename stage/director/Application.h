#pragma once
// The application base class: the host calls these as the platform reports them.
#include <string>

namespace stage {

class Application {
public:
    // Becomes the running engine's application object (Engine::setApplication) when one runs;
    // one made before its engine is handed to it by the host (AppHost::start).
    Application();
    virtual ~Application();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Hands an address to the system browser (see platform/OpenURL.h).
    bool openURL(const std::string& url);
};

}  // namespace stage
