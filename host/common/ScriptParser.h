#pragma once
// The scripted runner's script: lines read from a stream (at most kMaxScriptLine bytes each) and
// parsed into commands (ScriptReader), which the runner executes.
//
// Script (one command a line; '#' starts a comment except in `type` lines; blank lines are fine):
//   wait S             run frames until S seconds of virtual time have passed (S up to 100000)
//   frames N           run N frames
//   tap X Y            touch down at window pixel (X, Y) (origin top left), one frame, touch up
//   down X Y / move X Y / up X Y
//   swipe X1 Y1 X2 Y2 S  down, one move per frame spread over S seconds, up
//   type TEXT          the rest of the line, one code point at a time; "\n" is a line break,
//                      "\\" a backslash
//   erase N            N backspaces
//   return             the return key
//   key back | key NAME | key CODE   press and release (names: back, escape, backspace, enter,
//                      space)
//   background / foreground   the application object's callbacks
//   shot FILE          the current frame as PNG
//   tree FILE          the visible scene's node tree as JSON
//   settings FILE      every stored setting as a JSON object
// A bad line (or one longer than kMaxScriptLine bytes) has a reason, which the runner reports as
// "line N: reason"; what the reason echoes of the line is quoted and shortened.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "stage/base/Types.h"

namespace host {

struct ScriptCommand {
    enum class Op {
        NONE,  // blank or comment
        WAIT,
        FRAMES,
        TAP,
        DOWN,
        MOVE,
        UP,
        SWIPE,
        TYPE,
        ERASE,
        RETURN,
        KEY,
        BACKGROUND,
        FOREGROUND,
        SHOT,
        TREE,
        SETTINGS,
    };
    Op op = Op::NONE;
    double seconds = 0;  // wait, swipe
    int count = 0;       // frames, erase, key code
    stage::Vec2 from;    // tap, down, move, up, swipe start
    stage::Vec2 to;      // swipe end
    std::string text;    // type (escapes resolved), file of shot / tree / settings
};

// Parses one script line. Points must lie in the window (0..width, 0..height). On a bad line
// returns false with the reason.
bool parseScriptLine(const std::string& line, const stage::Size& window, ScriptCommand& out, std::string& reason);

// The key code a `key` argument names, or -1.
int keyCodeFromName(const std::string& name);

// Longest script line, in bytes.
constexpr size_t kMaxScriptLine = 64 * 1024;

// A script read line by line as the run goes, each line parsed into a command.
class ScriptReader {
public:
    ScriptReader(std::istream& in, const stage::Size& window) : in_(in), window_(window) {}

    enum class Step {
        COMMAND,   // the next line's command (NONE for a blank line or a comment)
        END,       // no more lines
        BAD_LINE,  // a line that is no command: `problem` is "line N: reason"
    };
    Step next(ScriptCommand& command, std::string& problem);
    // Lines read so far.
    int lineNumber() const { return lineNo_; }

private:
    std::istream& in_;
    stage::Size window_;
    int lineNo_ = 0;
    std::string line_;
};

}  // namespace host
