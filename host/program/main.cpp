// tavrel: the app on the desktop, in a window or (--headless) as the scripted runner.
#include <iostream>

#include "stage/director/Engine.h"
#include "app/shell/AppEntry.h"
#include "host/common/HeadlessRunner.h"
#include "host/common/HostOptions.h"
#include "host/common/WindowRunner.h"
#include "stage/director/Application.h"

int main(int argc, char** argv) {
    host::HostOptions options;
    std::string error;
    if (!host::parseHostOptions(argc, argv, options, error)) {
        std::cerr << "tavrel: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << host::usageText("tavrel");
        return 0;
    }
    // No JVM on the desktop: the entry gets no JNI environment.
    host::AppFactory entry = [] {
        tavrelEntry(nullptr);
        return stage::Engine::instance().application();
    };
    if (options.headless) {
        host::HeadlessRunner runner(options);
        return runner.run(entry, std::cerr);
    }
    host::WindowRunner runner(options);
    return runner.run(entry, std::cerr);
}
