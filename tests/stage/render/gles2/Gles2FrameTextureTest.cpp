// The GLES 2 presenter on a real ES 2 context (Mesa's software renderer through EGL, on a pbuffer
// of the surfaceless platform: no display needed): frames with a few changed areas read back
// pixel for pixel, at a small and a wide phone size, and again after the context was lost.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stage/render/gles2/Gles2FrameTexture.h"
#include "tests/support/EglTestContext.h"

// LeakSanitizer asks this at exit. Mesa keeps some of what its drivers allocate until the process
// ends, and the driver is unloaded first, so it would be reported as leaks of unknown origin: a
// process that made a GL context is not leak-checked (the presenter's own memory is the
// vector it packs rows into, checked by address sanitizer all the same).
extern "C" int __lsan_is_turned_off() { return egltest::madeContext() ? 1 : 0; }

namespace {

using Rect = stage::Gles2FrameTexture::Rect;

// One ES 2 context with a pbuffer of the frame's size, drawn over whole.
class EglContext : public egltest::Context {
public:
    bool make(int width, int height) {
        if (!Context::make(width, height)) return false;
        glViewport(0, 0, width, height);
        return true;
    }
};

// A frame that differs in every pixel from its neighbours, so a row or column off shows.
std::vector<uint8_t> pattern(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
            v ^= v >> 13;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            p[3] = 255;
        }
    return px;
}

// Paints the rectangles of `next` over `frame` (clipped to it).
void paint(std::vector<uint8_t>& frame, const std::vector<uint8_t>& next, int w, int h,
           const std::vector<Rect>& rects) {
    for (const Rect& r : rects)
        for (int y = std::max(0, r.y); y < std::min(h, r.y + r.h); ++y)
            for (int x = std::max(0, r.x); x < std::min(w, r.x + r.w); ++x)
                for (int c = 0; c < 4; ++c) {
                    size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c);
                    frame[i] = next[i];
                }
}

// The first pixel that differs, as "x,y", or "" when none does.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return std::to_string((i / 4) % size_t(w)) + "," + std::to_string((i / 4) / size_t(w));
    return "";
}

TEST(Gles2FrameTexture, ChangedAreasAndAContextLossReadBackAsTheFrame) {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{800, 480}, Size{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EglContext egl;
        ASSERT_TRUE(egl.make(s.w, s.h)) << egl.why();
        stage::Gles2FrameTexture presenter;
        ASSERT_TRUE(presenter.create()) << presenter.error();

        std::vector<uint8_t> frame = pattern(s.w, s.h, 1);
        ASSERT_TRUE(presenter.present(frame.data(), s.w, s.h, {}));
        EXPECT_EQ(presenter.uploadedPixels(), size_t(s.w) * size_t(s.h));  // a new texture takes it all
        EXPECT_EQ(firstDifference(presenter.readBack(s.w, s.h), frame, s.w), "");

        // A few changed areas: inside, on every edge, one pixel wide and tall, one reaching out of
        // the frame, one empty, one whole-width band.
        const std::vector<Rect> changed = {
            {37, 21, 101, 57}, {0, 0, 3, s.h},         {s.w - 1, 5, 1, 1}, {s.w - 50, s.h - 30, 80, 60},
            {200, 0, 17, 1},   {-10, s.h - 4, 25, 10}, {300, 300, 0, 40},  {0, s.h / 2, s.w, 9},
        };
        const std::vector<uint8_t> next = pattern(s.w, s.h, 2);
        paint(frame, next, s.w, s.h, changed);
        ASSERT_TRUE(presenter.present(frame.data(), s.w, s.h, changed));
        EXPECT_LT(presenter.uploadedPixels(), size_t(s.w) * size_t(s.h) / 10);
        const std::vector<uint8_t> shown = presenter.readBack(s.w, s.h);
        EXPECT_EQ(firstDifference(shown, frame, s.w), "");

        // What is uploaded is what changed: an area left out of the list keeps its old pixels.
        std::vector<uint8_t> stale = frame;
        paint(stale, pattern(s.w, s.h, 3), s.w, s.h, {{400, 100, 20, 20}});
        ASSERT_TRUE(presenter.present(stale.data(), s.w, s.h, {{10, 10, 5, 5}}));
        EXPECT_EQ(firstDifference(presenter.readBack(s.w, s.h), frame, s.w), "");

        // The context goes with all its objects; a new one shows the same picture, with nothing
        // said to have changed.
        presenter.contextLost();
        EXPECT_FALSE(presenter.ready());
        egl.drop();
        EXPECT_FALSE(presenter.present(frame.data(), s.w, s.h, {}));
        ASSERT_TRUE(egl.make(s.w, s.h)) << egl.why();
        ASSERT_TRUE(presenter.create()) << presenter.error();
        ASSERT_TRUE(presenter.present(frame.data(), s.w, s.h, {}));
        EXPECT_EQ(firstDifference(presenter.readBack(s.w, s.h), frame, s.w), "");
        presenter.destroy();
    }
}

TEST(Gles2FrameTexture, ANewFrameSizeIsUploadedWholeAndEmptyFramesAreRefused) {
    EglContext egl;
    ASSERT_TRUE(egl.make(320, 200)) << egl.why();
    stage::Gles2FrameTexture presenter;
    EXPECT_FALSE(presenter.present(pattern(4, 4, 1).data(), 4, 4, {}));  // not made yet
    ASSERT_TRUE(presenter.create()) << presenter.error();
    const std::vector<uint8_t> small = pattern(160, 100, 4);
    ASSERT_TRUE(presenter.present(small.data(), 160, 100, {}));
    const std::vector<uint8_t> full = pattern(320, 200, 5);
    ASSERT_TRUE(presenter.present(full.data(), 320, 200, {{0, 0, 1, 1}}));
    EXPECT_EQ(presenter.uploadedPixels(), size_t(320 * 200));
    EXPECT_EQ(firstDifference(presenter.readBack(320, 200), full, 320), "");
    EXPECT_FALSE(presenter.present(nullptr, 320, 200, {}));
    EXPECT_FALSE(presenter.present(full.data(), 0, 200, {}));
    presenter.destroy();
}

}  // namespace
