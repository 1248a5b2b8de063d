// A test-only JNI library for the Java programs that play the phone: the GL context of a phone's
// surface view (an ES 2 context on a pbuffer of Mesa's surfaceless EGL platform), made and lost on
// the calling Java thread, and what the surface shows.
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/EglTestContext.h"

namespace {
egltest::Context* g_context = nullptr;
}  // namespace

extern "C" {

// PhoneProbe: static native boolean makeContext(int width, int height);
JNIEXPORT jboolean JNICALL Java_PhoneProbe_makeContext(JNIEnv*, jclass, jint width, jint height) {
    if (!g_context) g_context = new egltest::Context();
    return g_context->make(width, height) ? JNI_TRUE : JNI_FALSE;
}

// PhoneProbe: static native void dropContext();
JNIEXPORT void JNICALL Java_PhoneProbe_dropContext(JNIEnv*, jclass) {
    if (g_context) g_context->drop();
}

// PhoneProbe: static native byte[] readPixels(int width, int height); RGBA rows top to bottom.
JNIEXPORT jbyteArray JNICALL Java_PhoneProbe_readPixels(JNIEnv* env, jclass, jint width, jint height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t stride = size_t(width) * 4;
    jbyteArray out = env->NewByteArray(jsize(bottomUp.size()));
    if (!out) return nullptr;
    for (int y = 0; y < height; ++y)
        env->SetByteArrayRegion(out, jsize(size_t(y) * stride), jsize(stride),
                                reinterpret_cast<const jbyte*>(bottomUp.data() + size_t(height - 1 - y) * stride));
    return out;
}

}  // extern "C"
