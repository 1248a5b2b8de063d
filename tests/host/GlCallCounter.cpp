#include "tests/host/GlCallCounter.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<uint64_t> g_bytes{0}, g_draws{0}, g_calls{0};

// The driver's definition of a GL function: the next one after this binary's.
template <typename F>
F next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "GL call counter: no driver function %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

uint64_t bytesPerPixel(GLenum format, GLenum type) {
    if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_5_6_5)
        return 2;
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB: return 3;
        default: return 4;
    }
}

void count(uint64_t bytes) {
    g_bytes += bytes;
    ++g_calls;
}

}  // namespace

namespace gltest {

GlCounts glCounts() { return GlCounts{g_bytes.load(), g_draws.load(), g_calls.load()}; }

}  // namespace gltest

extern "C" {

GL_APICALL void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    static const auto f = next<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    count(data ? uint64_t(size) : 0);
    f(target, size, data, usage);
}

GL_APICALL void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    static const auto f = next<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    count(data ? uint64_t(size) : 0);
    f(target, offset, size, data);
}

GL_APICALL void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) {
    static const auto f =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
    count(pixels ? uint64_t(width) * uint64_t(height) * bytesPerPixel(format, type) : 0);
    f(target, level, internalformat, width, height, border, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                            GLsizei height, GLenum format, GLenum type, const void* pixels) {
    static const auto f =
        next<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>("glTexSubImage2D");
    count(pixels ? uint64_t(width) * uint64_t(height) * bytesPerPixel(format, type) : 0);
    f(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    static const auto f = next<void (*)(GLint, GLint)>("glUniform1i");
    count(sizeof v0);
    f(location, v0);
}

GL_APICALL void GL_APIENTRY glUniform2f(GLint location, GLfloat v0, GLfloat v1) {
    static const auto f = next<void (*)(GLint, GLfloat, GLfloat)>("glUniform2f");
    count(sizeof v0 * 2);
    f(location, v0, v1);
}

GL_APICALL void GL_APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    static const auto f = next<void (*)(GLint, GLfloat, GLfloat, GLfloat, GLfloat)>("glUniform4f");
    count(sizeof v0 * 4);
    f(location, v0, v1, v2, v3);
}

GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei n, GLboolean transpose, const GLfloat* value) {
    static const auto f = next<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
    count(uint64_t(n) * 16 * sizeof(GLfloat));
    f(location, n, transpose, value);
}

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei n) {
    static const auto f = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    ++g_draws;
    ++g_calls;
    f(mode, first, n);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei n, GLenum type, const void* indices) {
    static const auto f = next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    ++g_draws;
    ++g_calls;
    f(mode, n, type, indices);
}

}  // extern "C"
