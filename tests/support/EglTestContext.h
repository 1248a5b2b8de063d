#pragma once
// An OpenGL ES 2 context for tests, on Mesa's surfaceless EGL platform (no display needed): a
// pbuffer of the asked size, made current on the calling thread. drop() loses it, as a phone's
// surface and context go when the app is paused.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace egltest {

// Whether a GL context was made in this process (Mesa keeps some of its allocations to the end).
inline std::atomic<bool>& madeContext() {
    static std::atomic<bool> made{false};
    return made;
}

class Context {
public:
    Context() {
        madeContext() = true;
        // Mesa's software renderer draws on the calling thread, with no workers of its own (whose
        // uninstrumented locking the thread checker would report) and no shader cache thread.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            why_ = "no EGL display on the surfaceless platform (Mesa's libegl-mesa0)";
            display_ = EGL_NO_DISPLAY;
        }
    }
    ~Context() {
        drop();
        if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool make(int width, int height) {
        if (display_ == EGL_NO_DISPLAY) return false;
        const EGLint want[] = {EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_ES2_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_ALPHA_SIZE,
                               8,
                               EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (!eglChooseConfig(display_, want, &config, 1, &found) || found < 1) return fail("no RGBA8 ES 2 config");
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, size);
        if (surface_ == EGL_NO_SURFACE) return fail("no pbuffer");
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, version);
        if (context_ == EGL_NO_CONTEXT) return fail("no ES 2 context");
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) return fail("cannot make the context current");
        return true;
    }
    void drop() {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        context_ = EGL_NO_CONTEXT;
        surface_ = EGL_NO_SURFACE;
    }
    const std::string& why() const { return why_; }

private:
    bool fail(const std::string& what) {
        why_ = what + " (EGL error 0x" + std::to_string(eglGetError()) + ")";
        drop();
        return false;
    }
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::string why_;
};

}  // namespace egltest
