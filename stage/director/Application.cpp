/*
 * Registers the application with a running engine and withdraws it on destruction, unless another
 * has taken its place.
 */
#include "stage/director/Application.h"

#include "stage/director/Engine.h"
#include "stage/platform/system/OpenURL.h"

namespace stage {

Application::Application() {
    if (Engine::isRunning()) Engine::instance().setApplication(this);
}

Application::~Application() {
    if (Engine::isRunning() && Engine::instance().application() == this) Engine::instance().setApplication(nullptr);
}

// The stage:: qualifier picks the free function; without it this would call itself.
bool Application::openURL(const std::string& url) { return stage::openURL(url); }

}  // namespace stage
