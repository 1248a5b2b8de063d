/*
 * Hands web and file addresses to a launcher that the host can swap. The setters store their
 * choice in the engine's state and rebuild the launcher from it; openURL reports the address,
 * checks its scheme and passes it to the launcher in place. Refused addresses are therefore
 * reported too.
 */
#include "stage/platform/system/OpenURL.h"

#include <cctype>
#include <memory>
#include <utility>

#include "stage/base/EngineSlot.h"

#include "stage/platform/system/Observer.h"
#include "stage/platform/system/url/callback/CallbackURLLauncher.h"
#include "stage/platform/system/url/java/JavaURLLauncher.h"
#include "stage/platform/system/url/program/ProgramURLLauncher.h"

namespace stage {

namespace {

struct LauncherState {
    std::string program = "xdg-open";
    std::function<bool(const std::string&)> given;
    std::string javaClass;  // non-empty: the Java side opens addresses
    // Built from program, so it must stay declared after it: members are initialized in order of
    // declaration.
    std::unique_ptr<URLLauncher> launcher = std::make_unique<ProgramURLLauncher>(program);
};

// The running engine's launcher.
LauncherState& state() { return engineLocal<LauncherState>("the URL launcher (openURL)"); }

// A launcher the host gave comes first, else the program.
void chooseLauncher() {
    LauncherState& s = state();
    // A Java class wins over a given function, and that over the program, whatever order they were
    // set in.
    if (!s.javaClass.empty()) {
        s.launcher = std::make_unique<JavaURLLauncher>(s.javaClass);
    } else if (s.given) {
        s.launcher = std::make_unique<CallbackURLLauncher>(s.given);
    } else {
        s.launcher = std::make_unique<ProgramURLLauncher>(s.program);
    }
}

}  // namespace

bool isOpenableURL(const std::string& address) {
    size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (size_t i = 0; i < colon; ++i)
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(address[i]))));
    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    return address.size() > colon + 1;  // something after the scheme
}

bool openURL(const std::string& address) {
    ServiceObserver::report("url", {{"address", Value(address)}});
    if (!isOpenableURL(address)) return false;
    return state().launcher->launch(address);
}

void setURLLauncher(std::function<bool(const std::string&)> launcher) {
    state().given = std::move(launcher);
    // Without this the Java class would still be chosen over the new function.
    state().javaClass.clear();
    chooseLauncher();
}

void setURLLauncherProgram(const std::string& program) {
    state().program = program;
    state().javaClass.clear();
    chooseLauncher();
}

void setURLLauncherJava(const std::string& classPath) {
    // An empty classPath falls back to the given function, or to the program if there is none.
    state().javaClass = classPath;
    chooseLauncher();
}

const std::string& getURLLauncherProgram() { return state().program; }

}  // namespace stage
