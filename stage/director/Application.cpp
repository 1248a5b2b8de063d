#include "stage/director/Application.h"

#include "stage/director/Engine.h"
#include "stage/platform/system/OpenURL.h"

namespace stage {

Application::Application() {
    if (Engine::isRunning()) Engine::get().setApplication(this);
}

Application::~Application() {
    if (Engine::isRunning() && Engine::get().application() == this) Engine::get().setApplication(nullptr);
}

Application* Application::getInstance() { return Engine::get().application(); }

bool Application::openURL(const std::string& url) { return stage::openURL(url); }

}  // namespace stage
