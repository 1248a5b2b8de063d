#pragma once
// Counts what this process hands to OpenGL ES 2, independently of the code that calls it: the test
// binary defines the GL entry points that carry data (buffers, textures, uniforms) and the draw
// calls, counts each call and passes it on to the driver's own function (the next definition of
// the same name, libGLESv2's). Whatever the engine's GL code calls resolves to these.
#include <cstdint>

namespace gltest {

struct GlCounts {
    uint64_t bytes = 0;      // data handed over: buffer and texture contents, uniform values
    uint64_t drawCalls = 0;  // glDrawArrays and glDrawElements
    uint64_t calls = 0;      // every counted call
};

// Totals since the process started.
GlCounts glCounts();

}  // namespace gltest
