// The texture cache: synchronous loads, and asynchronous loads decoded on the loader thread with
// exactly one completion per request on the main thread, broken and missing files included.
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

using namespace stage;

namespace {

class TextureCacheFixture : public ::testing::Test {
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
    static TextureCache& cache() { return TextureCache::getInstance(); }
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

// With a limit, completions are handed out that many per run of the main queue (one run per
// frame), in the order they finished; clearing the queue drops the ones held back.
TEST_F(TextureCacheThreaded, ALimitSpreadsCompletionsOverRunsAndAClearDropsTheRest) {
    struct LimitGuard {
        ~LimitGuard() { TextureCache::getInstance().setCompletionsPerRun(0); }
    } guard;
    cache().setCompletionsPerRun(1);
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(pictures_.solid("q" + std::to_string(i) + ".png", 2, 2, {0, 0, 0, 255}));
    files.push_back(pictures_.file("missing.png"));
    int done = 0;
    for (const auto& f : files) cache().addImageAsync(f, [&](Texture2D*) { ++done; });
    cache().waitForPendingLoads();
    for (int run = 1; run <= int(files.size()); ++run) {
        MainQueue::instance().runPending();
        EXPECT_EQ(done, run) << "after run " << run;
    }
    MainQueue::instance().runPending();
    EXPECT_EQ(done, int(files.size()));

    // Held back, then dropped with the queue: never delivered, and nothing leaks (the sanitizer
    // build checks the textures they held).
    int late = 0;
    for (const auto& f : files) cache().addImageAsync(f, [&](Texture2D*) { ++late; });
    MainQueue::instance().runPending();
    EXPECT_EQ(late, 1);
    MainQueue::instance().clear();
    for (int i = 0; i < 3; ++i) MainQueue::instance().runPending();
    EXPECT_EQ(late, 1);
    // Requests after the clear are handed out again.
    cache().addImageAsync(files[0], [&](Texture2D*) { ++late; });
    MainQueue::instance().runPending();
    EXPECT_EQ(late, 2);
}

}  // namespace

namespace {

// On a window that enlarges pictures, a bare name loads its variant at three times the size from
// "3x/", synchronously and asynchronously; the texture reports the design size, so layout is the
// same. Below the threshold, for names without a variant and for full paths, the plain picture.
TEST_F(TextureCacheThreaded, LargeWindowsGetTheLargeVariantAtTheDesignSize) {
    const std::string before = FileUtils::getInstance().getAssetsPath();
    const std::string dir = pictures_.dir();
    pictures_.solid("plain.png", 4, 2, {255, 0, 0, 255});
    std::filesystem::create_directories(dir + "/3x");
    pictures_.solid("3x/plain.png", 12, 6, {0, 255, 0, 255});
    pictures_.solid("only.png", 5, 3, {0, 0, 255, 255});
    FileUtils::getInstance().setAssetsPath(dir);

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
    FileUtils::getInstance().setAssetsPath(before);
}

}  // namespace
