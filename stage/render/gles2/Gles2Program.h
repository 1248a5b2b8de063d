#pragma once
// A GLES 2 shader program made from the sources of its two stages, for the GL objects of this
// folder (the frame presenter's one quad, the draw-list player's batches).
#include <string>

namespace stage {

// The linked program (its shaders deleted: the program keeps them while it lives), or 0 with the
// compiler's or the linker's words in `error`. The current context is used.
unsigned linkGles2Program(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace stage
