#pragma once
// The GL objects this folder makes alike: a GLES 2 shader program made from the sources of its two
// stages (the frame presenter's one quad, the draw-list player's batches), and a texture.
#include <string>

namespace stage {

// The linked program (its shaders deleted: the program keeps them while it lives), or 0 with the
// compiler's or the linker's words in `error`. The current context is used.
unsigned linkGles2Program(const char* vertexSource, const char* fragmentSource, std::string& error);

// A new texture, left bound to GL_TEXTURE_2D, sampled with `filter` (GL_NEAREST or GL_LINEAR) both
// ways and clamped at its edges; its storage is the caller's to give.
unsigned makeGles2Texture(int filter);

}  // namespace stage
