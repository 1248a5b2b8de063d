// The texture cache: synchronous loads, and asynchronous loads decoded on the loader thread with
// exactly one completion per request on the main thread, broken and missing files included.
#include "tests/support/TestEngine.h"
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/base/MainQueue.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"
#include "tests/support/TestPng.h"
#include "tests/support/TestZip.h"

using namespace stage;

namespace {

class TextureCacheFixture : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        cache().removeAllTextures();
        MainQueue::instance().clear();
    }
    void TearDown() override {
        cache().waitForPendingLoads();
        MainQueue::instance().runPending();
        cache().removeAllTextures();
        ReleasePool::instance().drain();
    }
    static TextureCache& cache() { return TextureCache::instance(); }
    std::string broken(const std::string& name) {
        std::string path = pictures_.file(name);
        std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n this is not really a picture";
        return path;
    }
    stagetest::TempPictures pictures_;
};

using TextureCacheTest = TextureCacheFixture;
using TextureCacheThreaded = TextureCacheFixture;

TEST_F(TextureCacheTest, SyncLoadsAreCachedAndBadFilesGiveACachedEmptyTexture) {
    std::string red = pictures_.solid("red.png", 3, 2, {255, 0, 0, 255});
    EXPECT_EQ(cache().getTextureForKey(red), nullptr);
    Texture2D* t = cache().addImage(red);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 3);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->getContentSize(), Size(3, 2));
    EXPECT_TRUE(t->isOpaque());
    EXPECT_EQ(t->getPixels()[0], 255);
    EXPECT_EQ(t->getPixels()[1], 0);
    EXPECT_EQ(cache().addImage(red), t);  // same object the second time
    EXPECT_EQ(cache().getTextureForKey(red), t);
    ReleasePool::instance().drain();
    EXPECT_EQ(cache().getTextureForKey(red)->getPixelsWide(), 3);  // the cache keeps it alive

    for (const std::string& bad : {pictures_.file("missing.png"), broken("broken.png"), std::string()}) {
        Texture2D* e = cache().addImage(bad);
        ASSERT_NE(e, nullptr) << bad;
        EXPECT_TRUE(e->isEmpty());
        EXPECT_EQ(e->getContentSize(), Size(0, 0));
        EXPECT_EQ(cache().addImage(bad), e);
    }
    cache().removeAllTextures();
    EXPECT_EQ(cache().getTextureForKey(red), nullptr);
    EXPECT_EQ(cache().textureCount(), 0u);
}

TEST_F(TextureCacheTest, TexturesHaveUniqueNamesAndAGreyCopy) {
    Texture2D* a = Texture2D::createWithRGBA(1, 1, {200, 100, 0, 128});
    Texture2D* b = Texture2D::createWithRGBA(1, 1, {0, 0, 0, 255});
    EXPECT_NE(a->getName(), b->getName());
    EXPECT_FALSE(a->isOpaque());
    EXPECT_TRUE(b->isOpaque());
    Texture2D* g = a->getGrayscale();
    EXPECT_EQ(g, a->getGrayscale());
    const auto& px = g->getPixels();
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[1], px[2]);
    EXPECT_NEAR(px[0], (77 * 200 + 150 * 100) / 256, 1);
    EXPECT_EQ(px[3], 128);  // alpha kept
    // A pixel buffer of the wrong size makes an empty texture, not a crash.
    EXPECT_TRUE(Texture2D::createWithRGBA(4, 4, {1, 2, 3})->isEmpty());
}

TEST_F(TextureCacheTest, APictureOfOneColourThroughoutIsKnownAsSuch) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> rgba;
        bool oneColour;
    };
    const Case cases[] = {
        {"one opaque colour", 2, 2, {9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255}, true},
        {"one translucent colour", 1, 1, {9, 8, 7, 40}, true},
        {"the last pixel's alpha differs", 2, 1, {9, 8, 7, 255, 9, 8, 7, 254}, false},
        {"the first pixel differs", 3, 1, {1, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255}, false},
        {"empty", 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        const Texture2D* t = Texture2D::createWithRGBA(c.w, c.h, c.rgba);
        EXPECT_EQ(t->isOneColor(), c.oneColour) << c.what;
        if (c.oneColour) {
            EXPECT_EQ(t->getOneColor(), Color4B(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3])) << c.what;
        }
    }
}

TEST_F(TextureCacheThreaded, EveryRequestCompletesOnceOnTheMainThreadInAnyOrder) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i)
        files.push_back(pictures_.solid("p" + std::to_string(i) + ".png", 4 + i, 4, {uint8_t(i * 20), 0, 0, 255}));
    files.push_back(pictures_.file("missing.png"));
    files.push_back(broken("broken.png"));
    files.push_back(files[0]);  // the same file twice while it may still be decoding

    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<size_t, int> calls;
    std::map<size_t, Texture2D*> got;
    for (size_t i = 0; i < files.size(); ++i) {
        cache().addImageAsync(files[i], [&, i, mainThread](Texture2D* t) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++calls[i];
            got[i] = t;
        });
    }
    EXPECT_TRUE(calls.empty());  // nothing completes before the main queue runs
    cache().waitForPendingLoads();
    MainQueue::instance().runPending();
    ASSERT_EQ(calls.size(), files.size());
    for (auto& kv : calls) EXPECT_EQ(kv.second, 1) << files[kv.first];
    for (size_t i = 0; i < 12; ++i) {
        ASSERT_NE(got[i], nullptr);
        EXPECT_EQ(got[i]->getPixelsWide(), int(4 + i));
        EXPECT_EQ(cache().getTextureForKey(files[i]), got[i]);
    }
    EXPECT_TRUE(got[12]->isEmpty());
    EXPECT_TRUE(got[13]->isEmpty());
    EXPECT_EQ(got[14], got[0]);  // one cached texture per file
    MainQueue::instance().runPending();
    for (auto& kv : calls) EXPECT_EQ(kv.second, 1);

    // A file already cached still completes through the main queue, once.
    int again = 0;
    cache().addImageAsync(files[3], [&](Texture2D* t) {
        ++again;
        EXPECT_EQ(t, got[3]);
    });
    EXPECT_EQ(again, 0);
    MainQueue::instance().runPending();
    EXPECT_EQ(again, 1);
}

// Requests for a receiver: once it is gone its completions still to come are dropped, also one
// already queued for this run of the main queue and one for a cached file, and only its own.
// The pictures are still decoded and cached.
TEST_F(TextureCacheThreaded, AGoneReceiverDropsItsCompletionsAndOnlyThose) {
    const std::string a = pictures_.solid("a.png", 2, 2, {0, 0, 255, 255});
    const std::string b = pictures_.solid("b.png", 3, 3, {0, 255, 0, 255});
    const std::string c = pictures_.solid("c.png", 4, 4, {255, 0, 0, 255});
    cache().addImage(c);
    Lifetime first, second;
    int firstRan = 0;
    std::string order;
    // The first completion (a cached file's, queued at once) renews `first`, whose completions
    // are queued behind it: one more for a cached file, and those the loader posts. The cached
    // files are all asked for before the loader gets work, so that none of its completions can
    // be queued ahead of them.
    cache().addImageAsync(
        c,
        [&](Texture2D*) {
            order += "B";
            first.renew();
        },
        second.ref());
    cache().addImageAsync(
        c, [&](Texture2D*) { order += "C"; }, second.ref());
    for (const std::string& f : {c, a, b})
        cache().addImageAsync(
            f, [&](Texture2D*) { ++firstRan; }, first.ref());
    cache().addImageAsync(
        a, [&](Texture2D*) { order += "A"; }, second.ref());
    cache().addImageAsync(a, [&](Texture2D*) { order += "-"; });  // for no one in particular
    EXPECT_EQ(cache().pendingCount(), 7u);

    cache().waitForPendingLoads();
    MainQueue::instance().runPending();
    EXPECT_EQ(firstRan, 0);
    EXPECT_EQ(order, "BCA-");  // cached files first, then in the order the loader finished
    EXPECT_EQ(cache().pendingCount(), 0u);
    for (const std::string& f : {a, b, c}) EXPECT_NE(cache().getTextureForKey(f), nullptr) << f;

    // Gone before any run: nothing for that receiver runs; requests for its renewed self do.
    cache().removeAllTextures();
    for (const std::string& f : {a, b, c})
        cache().addImageAsync(
            f, [&](Texture2D*) { ++firstRan; }, first.ref());
    first.renew();
    EXPECT_EQ(cache().pendingCount(), 0u);
    cache().addImageAsync(
        a, [&](Texture2D* t) { firstRan += 10 * t->getPixelsWide(); }, first.ref());
    cache().waitForPendingLoads();
    MainQueue::instance().runPending();
    EXPECT_EQ(firstRan, 20);

    // A receiver destroyed with a request still out: its callback never runs.
    auto page = std::make_unique<Lifetime>();
    cache().removeAllTextures();
    cache().addImageAsync(
        b, [&](Texture2D*) { ++firstRan; }, page->ref());
    page.reset();
    cache().waitForPendingLoads();
    MainQueue::instance().runPending();
    EXPECT_EQ(firstRan, 20);
    EXPECT_NE(cache().getTextureForKey(b), nullptr);
}

TEST_F(TextureCacheThreaded, ShutdownJoinsTheLoaderAndLaterRequestsStillWork) {
    std::string a = pictures_.solid("a.png", 2, 2, {0, 0, 255, 255});
    int done = 0;
    cache().addImageAsync(a, [&](Texture2D*) { ++done; });
    cache().shutdown();  // finishes what was asked, then stops
    MainQueue::instance().runPending();
    EXPECT_EQ(done, 1);
    cache().removeAllTextures();
    cache().addImageAsync(a, [&](Texture2D* t) {
        ++done;
        EXPECT_EQ(t->getPixelsWide(), 2);
    });
    cache().waitForPendingLoads();
    MainQueue::instance().runPending();
    EXPECT_EQ(done, 2);
    // Emptying the cache in a completion leaves the other completions their texture.
    cache().removeAllTextures();
    std::string b = pictures_.solid("b.png", 5, 5, {0, 255, 0, 255});
    int widths = 0;
    for (int i = 0; i < 3; ++i)
        cache().addImageAsync(b, [&](Texture2D* t) {
            widths += t->getPixelsWide();
            cache().removeAllTextures();
        });
    cache().waitForPendingLoads();
    MainQueue::instance().runPending();
    EXPECT_EQ(widths, 15);
}

}  // namespace

namespace {

// With a limit, completions are handed out as many a second of frame time (here one a frame of a
// second), in the order they finished; clearing the queue drops the ones held back.
TEST_F(TextureCacheThreaded, ALimitSpreadsCompletionsOverRunsAndAClearDropsTheRest) {
    struct LimitGuard {
        ~LimitGuard() { TextureCache::instance().setCompletionsPerSecond(0); }
    } guard;
    cache().setCompletionsPerSecond(1);
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(pictures_.solid("q" + std::to_string(i) + ".png", 2, 2, {0, 0, 0, 255}));
    files.push_back(pictures_.file("missing.png"));
    int done = 0;
    for (const auto& f : files) cache().addImageAsync(f, [&](Texture2D*) { ++done; });
    cache().waitForPendingLoads();
    for (int run = 1; run <= int(files.size()); ++run) {
        MainQueue::instance().runPending(1.0);
        EXPECT_EQ(done, run) << "after run " << run;
    }
    MainQueue::instance().runPending(1.0);
    EXPECT_EQ(done, int(files.size()));

    // Held back, then dropped with the queue: never delivered, and nothing leaks (the sanitizer
    // build checks the textures they held).
    int late = 0;
    for (const auto& f : files) cache().addImageAsync(f, [&](Texture2D*) { ++late; });
    MainQueue::instance().runPending(1.0);
    EXPECT_EQ(late, 1);
    MainQueue::instance().clear();
    for (int i = 0; i < 3; ++i) MainQueue::instance().runPending(1.0);
    EXPECT_EQ(late, 1);
    // Requests after the clear are handed out again.
    cache().addImageAsync(files[0], [&](Texture2D*) { ++late; });
    MainQueue::instance().runPending(1.0);
    EXPECT_EQ(late, 2);
}

}  // namespace

namespace {

// On a window that enlarges pictures, a bare name loads its variant at three times the size from
// "3x/", synchronously and asynchronously; the texture reports the design size, so layout is the
// same. Below the threshold, for names without a variant and for full paths, the plain picture.
TEST_F(TextureCacheThreaded, LargeWindowsGetTheLargeVariantAtTheDesignSize) {
    const std::string before = FileUtils::instance().getAssetsPath();
    const std::string dir = pictures_.dir();
    pictures_.solid("plain.png", 4, 2, {255, 0, 0, 255});
    std::filesystem::create_directories(dir + "/3x");
    pictures_.solid("3x/plain.png", 12, 6, {0, 255, 0, 255});
    pictures_.solid("only.png", 5, 3, {0, 0, 255, 255});
    FileUtils::instance().setAssetsPath(dir);

    struct Case {
        float pictureScale;
        const char* name;
        int pixelsWide;
        uint8_t green;
    };
    const Case cases[] = {{1.f, "plain.png", 4, 0},
                          {1.5f, "plain.png", 4, 0},
                          {2.25f, "plain.png", 12, 255},
                          {3.f, "plain.png", 12, 255},
                          {3.f, "only.png", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.pictureScale));
        cache().setPictureScale(c.pictureScale);
        cache().removeAllTextures();
        Texture2D* t = cache().addImage(c.name);
        EXPECT_EQ(t->getPixelsWide(), c.pixelsWide);
        EXPECT_EQ(t->getPixels()[1], c.green);
        const Size design = c.name == std::string("plain.png") ? Size(4, 2) : Size(5, 3);
        EXPECT_EQ(t->getContentSize(), design);
        EXPECT_EQ(t->getGrayscale()->getContentSize(), design);
        EXPECT_EQ(t->getPath(), c.name);
        // The same through the loader thread.
        cache().removeAllTextures();
        Texture2D* async = nullptr;
        cache().addImageAsync(c.name, [&](Texture2D* tex) { async = tex; });
        cache().waitForPendingLoads();
        MainQueue::instance().runPending();
        ASSERT_NE(async, nullptr);
        EXPECT_EQ(async->getPixelsWide(), c.pixelsWide);
        EXPECT_EQ(async->getContentSize(), design);
    }
    // A full path is taken as it is.
    cache().removeAllTextures();
    EXPECT_EQ(cache().addImage(dir + "/plain.png")->getPixelsWide(), 4);

    // The window grows past the threshold and shrinks back: what is cached follows, at the same
    // design size; a picture without a variant stays the texture it was.
    cache().setPictureScale(1.f);
    cache().removeAllTextures();
    RefPtr<Texture2D> small(cache().addImage("plain.png"));
    Texture2D* only = cache().addImage("only.png");
    cache().setPictureScale(2.f);
    Texture2D* large = cache().getTextureForKey("plain.png");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->getPixelsWide(), 12);
    EXPECT_EQ(large->getContentSize(), Size(4, 2));
    EXPECT_EQ(small->getPixelsWide(), 4);  // kept by whoever holds it
    EXPECT_EQ(cache().getTextureForKey("only.png"), only);
    cache().setPictureScale(1.2f);
    EXPECT_EQ(cache().getTextureForKey("plain.png")->getPixelsWide(), 4);
    EXPECT_EQ(cache().addImage("plain.png"), cache().getTextureForKey("plain.png"));

    cache().setPictureScale(1.f);
    FileUtils::instance().setAssetsPath(before);
}

// A picture that may not or cannot be decoded (a header asking for more pixels than a picture may
// have, a damaged or cut-short file, not a picture at all, a missing file) gives the empty
// texture and one line naming the file, whether it is loaded at once or on the loader thread,
// from a directory or from a zip; a decoder's own messages are not spilled. The size is checked
// before anything is decoded.
TEST_F(TextureCacheTest, PicturesThatMayNotOrCannotBeDecodedAreToldInOneLine) {
    auto pixel = [](uint32_t x, uint32_t y) { return uint8_t((x * 7 + y * 3) & 0xFF); };
    // 200 x 40 RGB, its pixel data in eight IDAT chunks: a file cut after its third one ends
    // where a chunk ends, with no checksum to catch it.
    std::string good = "\x89PNG\r\n\x1a\n" + testpng::chunk("IHDR", testpng::be32(200) + testpng::be32(40) +
                                                                        std::string("\x08\x02\0\0\0", 5));
    {
        const std::string z = testpng::zlibStored(testpng::rows(40, 600, pixel));
        for (size_t at = 0; at < z.size(); at += (z.size() + 7) / 8)
            good += testpng::chunk("IDAT", z.substr(at, (z.size() + 7) / 8));
        good += testpng::chunk("IEND", "");
    }
    size_t afterThird = 8;
    for (int n = 0; n < 4; ++n)  // the header and three IDAT chunks: length, type, data, checksum
        afterThird += 12 + (uint32_t(uint8_t(good[afterThird])) << 24 | uint32_t(uint8_t(good[afterThird + 1])) << 16 |
                            uint32_t(uint8_t(good[afterThird + 2])) << 8 | uint8_t(good[afterThird + 3]));
    // Headers that ask for far more than their data: 30000 x 30000 RGBA would be 3.6 GB.
    const std::string huge = testpng::file(30000, 30000, 8, 6, testpng::rows(2, 120000, pixel));
    const std::string wide = testpng::file(8193, 1, 8, 6, testpng::rows(1, 8193 * 4, pixel));
    std::string gif = "GIF89a";
    gif += std::string("\x0a\0\x0a\0\0\0\0", 7);                                     // a 10 x 10 screen
    gif += std::string("\x2c\x20\x4e\0\0\x0a\0\x0a\0\0\x02\x02\x44\x01\0\x3b", 16);  // a frame at x = 20000
    std::string corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;  // a data byte: its chunk's checksum no longer matches
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        std::string says;
        bool exists = true;
    };
    const std::vector<Case> cases = {
        {"30000 x 30000", "huge.png", huge, "30000 x 30000 pixels, more than a picture may have"},
        {"8193 wide", "wide.png", wide, "8193 x 1 pixels, more than a picture may have"},
        {"a GIF frame far out", "far.gif", gif, "20010 x 10 pixels, more than a picture may have"},
        {"cut in a chunk", "cut.png", good.substr(0, good.size() / 2), "damaged"},
        {"cut after a chunk", "chunks.png", good.substr(0, afterThird), "damaged"},
        {"a byte changed", "changed.png", corrupt, "damaged"},
        {"not a picture", "text.png", "hello, this is text", "not a picture in a known format"},
        {"empty", "empty.png", "", "an empty file"},
        {"missing", "missing.png", "", "no such file", false},
    };
    const std::string zip = pictures_.file("pictures.zip");
    std::vector<testzip::Entry> entries;
    for (const Case& c : cases)
        if (c.exists) entries.push_back({c.name, c.bytes});
    entries.push_back({"good.png", good});
    ASSERT_TRUE(testzip::write(zip, "", "", entries));
    const std::string before = FileUtils::instance().getAssetsPath();
    for (const char* source : {"directory", "zip"}) {
        SCOPED_TRACE(source);
        const bool inZip = std::string(source) == "zip";
        if (inZip) FileUtils::instance().setAssetsPath(zip);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string file = inZip ? c.name : pictures_.file(c.name);
            if (!inZip && c.exists) std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
            for (const bool async : {false, true}) {
                SCOPED_TRACE(async ? "async" : "sync");
                cache().removeAllTextures();
                testing::internal::CaptureStderr();
                Texture2D* t = nullptr;
                if (async) {
                    cache().addImageAsync(file, [&](Texture2D* got) { t = got; });
                    cache().waitForPendingLoads();
                    MainQueue::instance().runPending();
                } else {
                    t = cache().addImage(file);
                }
                const std::string err = testing::internal::GetCapturedStderr();
                ASSERT_NE(t, nullptr);
                EXPECT_TRUE(t->isEmpty());
                EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
                EXPECT_NE(err.find(c.name + ": "), std::string::npos) << err;
                EXPECT_NE(err.find(c.says), std::string::npos) << err;
                EXPECT_EQ(err.find("libpng"), std::string::npos) << err;
            }
        }
        // The file the damaged ones were made from decodes, as SDL_image decodes it.
        cache().removeAllTextures();
        const std::string goodFile = inZip ? "good.png" : pictures_.file("good.png");
        if (!inZip) std::ofstream(goodFile, std::ios::binary | std::ios::trunc) << good;
        testing::internal::CaptureStderr();
        Texture2D* t = cache().addImage(goodFile);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(t->getPixelsWide(), 200);
        ASSERT_EQ(t->getPixelsHigh(), 40);
        EXPECT_EQ(t->getPixels()[(13 * 200 + 150) * 4 + 1], pixel(150 * 3 + 1, 13));
    }
    FileUtils::instance().setAssetsPath(before);
}

// PNG files of every colour type decode to the pixels SDL_image gives for them, and a grey picture
// with a transparent grey to its own (SDL_image gets that one wrong).
TEST_F(TextureCacheTest, PngsOfEveryKindDecodeAsSdlImageDecodesThem) {
    auto v = [](uint32_t x, uint32_t y) { return uint8_t((x * 37 + y * 11 + (x * y) % 7) & 0xFF); };
    const std::string palette = std::string("\xff\0\0\0\xff\0\0\0\xff\x10\x20\x30", 12);
    const std::string alphas = std::string("\x80\xff\0", 3);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"rgba8.png", testpng::file(9, 5, 8, 6, testpng::rows(5, 36, v))},
        {"rgb8.png", testpng::file(9, 5, 8, 2, testpng::rows(5, 27, v))},
        {"rgb16.png", testpng::file(9, 5, 16, 2, testpng::rows(5, 54, v))},
        {"rgba16.png", testpng::file(9, 5, 16, 6, testpng::rows(5, 72, v))},
        {"grey8.png", testpng::file(9, 5, 8, 0, testpng::rows(5, 9, v))},
        {"grey1.png", testpng::file(9, 5, 1, 0, testpng::rows(5, 2, v))},
        {"grey-alpha8.png", testpng::file(9, 5, 8, 4, testpng::rows(5, 18, v))},
        {"palette2.png", testpng::file(9, 5, 2, 3, testpng::rows(5, 3, v), {{"PLTE", palette}, {"tRNS", alphas}})},
        {"palette8.png",
         testpng::file(9, 5, 8, 3, testpng::rows(5, 9, [&](uint32_t x, uint32_t y) { return uint8_t(v(x, y) % 4); }),
                       {{"PLTE", palette}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pictures_.file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        std::vector<uint8_t> want;
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            want.insert(want.end(), row, row + rgba->w * 4);
        }
        SDL_FreeSurface(rgba);
        Texture2D* t = cache().addImage(path);
        EXPECT_EQ(t->getPixelsWide(), 9);
        EXPECT_EQ(t->getPixelsHigh(), 5);
        EXPECT_TRUE(t->getPixels() == want);
    }
    // Grey 37 is transparent.
    const std::string path = pictures_.file("grey-key.png");
    std::ofstream(path, std::ios::binary)
        << testpng::file(9, 5, 8, 0, testpng::rows(5, 9, v), {{"tRNS", std::string("\0\x25", 2)}});
    std::vector<uint8_t> want;
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            want.insert(want.end(), {v(x, y), v(x, y), v(x, y), uint8_t(v(x, y) == 37 ? 0 : 255)});
    ASSERT_EQ(v(1, 0), 37);
    EXPECT_TRUE(cache().addImage(path)->getPixels() == want);
}

}  // namespace
