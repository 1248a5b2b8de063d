#pragma once
// Opens an address in the system's browser or file viewer. Only http, https and file addresses
// are handed on. On the desktop the launcher program ("xdg-open" unless set otherwise) is started
// with the address as its one argument, through fork and exec: no shell ever reads the address.
// A host (or a test) may give a launcher of its own instead (url/callback/); the program launcher
// is url/program/; a phone hands addresses to its Java side (url/java/). Every call is reported as "url" (address).
// Main thread only.
#include <functional>
#include <string>

namespace stage {

// Returns whether the address was handed on to the launcher (and the launcher accepted it).
bool openURL(const std::string& address);

// Whether openURL hands this address on: its scheme is http, https or file (any letter case).
bool isOpenableURL(const std::string& address);

// Replaces the launcher; an empty function restores the program launcher.
void setURLLauncher(std::function<bool(const std::string&)> launcher);
// Hands addresses to the static Java method openURL(String) of classPath ("com/quen/stage/StageNative")
// through the JNI bridge; setURLLauncher or setURLLauncherProgram choose another launcher again.
void setURLLauncherJava(const std::string& classPath);
// The program the default launcher starts (a name looked up on PATH, or a path).
void setURLLauncherProgram(const std::string& program);
const std::string& getURLLauncherProgram();

// The default launcher: starts program with address as its only argument, detached (the
// program is not waited for). True when the program could be started.
bool launchProgram(const std::string& program, const std::string& address);

}  // namespace stage
