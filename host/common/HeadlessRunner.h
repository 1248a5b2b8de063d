#pragma once
// The scripted runner: runs the app without a window, in virtual time, driven by a script of one
// command a line. Every frame advances virtual time by the director's frame interval (the app's,
// 0.025 s), or by 1 / HZ with --refresh HZ as on a display of that rate, and is drawn into a
// window-sized picture, exactly as the desktop window draws it, so a run is repeatable to
// the frame. Background work (texture loads, HTTP) is waited for before each frame, so that its
// answers arrive in the same frame on every run.
//
// The script's commands and how its lines are read: ScriptParser.h. A bad line stops the run with
// "line N: reason" on the error stream and status 2. A file that cannot be written (shot, tree,
// settings, --shot-on-exit) stops the run with status 1 and a message naming the file. While the
// app is in the background no touch, key or typing reaches it, as on a phone. A shot or tree
// shows the state after every line before it.
#include <iosfwd>
#include <memory>
#include <string>

#include "host/common/AppHost.h"
#include "host/common/HostOptions.h"
#include "host/common/ScriptParser.h"
#include "stage/base/Types.h"

namespace stage {
class Renderer;
}

namespace host {

class HeadlessRunner {
public:
    explicit HeadlessRunner(HostOptions options);
    ~HeadlessRunner();

    // The whole run: set-up, launch, the script of --script (if any), shut-down.
    // Returns the exit status: 0 done (or the app ended itself), 1 set-up failed or an output file
    // could not be written, 2 bad option (a --data that cannot be used, a --size too large to
    // draw into), unknown scene, unreadable script or bad script line. Problems go to err.
    int run(const AppFactory& entry, std::ostream& err);
    // The same with the script given as a stream (read line by line as the run goes).
    int run(const AppFactory& entry, std::istream& script, std::ostream& err);

    // Virtual seconds since launch.
    double now() const { return now_; }
    unsigned framesRun() const { return frames_; }

private:
    // Runs one command; returns the exit status it calls for (0: go on).
    int execute(const ScriptCommand& cmd, int lineNo, std::ostream& err);
    void runFrame();
    // The virtual time a frame stands for.
    double frameStep() const;
    void touch(ScriptCommand::Op op, const stage::Vec2& at);
    // Writes the whole file; a file that could not be written whole is removed again.
    static bool writeFile(const std::string& path, const std::string& content, std::string& why);
    // The current frame (as the scene stands now) as PNG bytes; empty when it cannot be encoded.
    std::string framePng();
    bool writeOutput(const std::string& path, const std::string& content, const std::string& where, std::ostream& err);

    HostOptions options_;
    AppHost host_;
    std::unique_ptr<stage::Renderer> renderer_;
    stage::Size size_;
    double now_ = 0;
    unsigned frames_ = 0;
};

}  // namespace host
