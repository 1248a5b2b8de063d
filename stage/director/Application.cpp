/*
 * Keeps a global pointer to the application constructed last and forwards openURL() to the
 * platform layer.
 */
#include "stage/director/Application.h"

#include "stage/platform/system/OpenURL.h"

namespace stage {

namespace {
Application* g_instance = nullptr;
}

Application::Application() { g_instance = this; }

Application::~Application() {
    // A later instance may have taken over the pointer; it stays registered.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

bool Application::openURL(const std::string& url) { return stage::openURL(url); }

}  // namespace stage
