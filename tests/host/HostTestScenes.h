#pragma once
// Small scenes and an application object for running the hosts in-process: a first scene that
// hands over like the app's loading scene, a probe scene with a button, an edit box, a touch
// listener, a key listener and a moving node, and a scene that calls every platform service.
#include <string>
#include <vector>

#include "host/common/AppHost.h"
#include "host/common/HostOptions.h"
#include "stage/base/Types.h"
#include "stage/director/Application.h"

namespace stage {
class Scene;
}  // namespace stage

namespace hosttest {

// What the probe scenes saw; cleared by reset().
struct Probe {
    std::vector<stage::Vec2> began, moved, ended;  // layer listener, scene coordinates
    std::vector<int> keysReleased;
    int buttonEnded = 0;
    std::vector<int> buttonEvents;
    std::string editText;  // edit box text, copied on every change
    int editReturns = 0;
    static Probe& get();
    static void reset() { get() = Probe(); }
};

// Layout of the probe scene, in scene coordinates of a window of height H: the button's centre
// sits at (200, H - 100), 120 x 60; the edit box's centre at (500, H - 100), 200 x 40; the mover
// starts at (0, 100) and moves to (400, 100) in 2 s; a labelled node "caption" sits at (50, 20).
constexpr float kButtonX = 200, kButtonFromTop = 100, kButtonW = 120, kButtonH = 60;
constexpr float kEditX = 500, kEditFromTop = 100, kEditW = 200, kEditH = 40;

// Registers HostLoadSence (first scene; replaces itself with HostProbeSence after 0.1 s),
// HostProbeSence, HostOtherSence and HostServiceSence (calls every service at 0.1 s, ends the
// app at 0.5 s). The port the service scene's request goes to is set with setRefusedPort.
// Registers the tests' scenes (and those added with addScene) in the running engine: an entry
// calls it.
void registerScenes();
// A scene of one test, registered with the others from the next registerScenes on.
void addScene(const std::string& name, stage::Scene* (*factory)());
void setRefusedPort(int port);
void setFirstScene(const std::string& name);

// The application object: asks for the standard context attributes, makes a view of the host's
// frame size, runs at 40 frames a second and stops / starts the frame loop in the background.
class ProbeApp : public stage::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    int launches = 0, backgrounds = 0, foregrounds = 0;
};

// A fresh directory under the system's temporary one, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);

// Runs script through a HeadlessRunner with a ProbeApp; returns the exit status, err gets what
// the runner wrote to its error stream.
int runHeadless(const std::string& script, host::HostOptions options, std::string* err = nullptr,
                ProbeApp* app = nullptr);

// A 127.0.0.1 port that nothing listens on (bound, then closed).
int refusedPort();

}  // namespace hosttest
