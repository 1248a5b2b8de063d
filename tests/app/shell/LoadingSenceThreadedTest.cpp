#include "app/shell/LoadingSence.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/shell/LoadingSenceTestPictures.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "app/menu/MenuSence.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/audio/AudioPlayer.h"

using loadingtest::expectedPictures;
using stage::Director;

namespace {

class LoadingSenceThreaded : public shelltest::ShellTest {
protected:
    // The labels of a loading layer, in the order they were added: title, progress.
    static std::vector<stage::Label*> labels(stage::Node* layer) {
        std::vector<stage::Label*> out;
        for (stage::Node* child : layer->getChildren()) {
            if (auto* label = dynamic_cast<stage::Label*>(child)) out.push_back(label);
        }
        return out;
    }
    static std::string progressText(stage::Node* layer) {
        auto found = labels(layer);
        return found.size() == 2 ? found[1]->getString() : std::string("?");
    }
};

}  // namespace

TEST_F(LoadingSenceThreaded, LayoutOfTitleProgressAndBackground) {
    useWindow(stage::Size(1000, 600));
    EXPECT_EQ(LoadingSence::objNum, 3);
    LoadingSence* layer = LoadingSence::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTotal(), 52);
    EXPECT_EQ(layer->getLoaded(), 0);

    auto found = labels(layer);
    ASSERT_EQ(found.size(), 2u);
    const std::string title = SceneFrame::getText("loading");
    EXPECT_FALSE(title.empty());
    struct Expect {
        std::string text;
        stage::Vec2 at;
    };
    const Expect expect[] = {{title, {500, 330}}, {"0%", {500, 270}}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(found[i]->getString(), expect[i].text);
        EXPECT_EQ(found[i]->getSystemFontName(), "Arial");
        EXPECT_FLOAT_EQ(found[i]->getSystemFontSize(), 30.f);
        EXPECT_FLOAT_EQ(found[i]->getPositionX(), expect[i].at.x);
        EXPECT_FLOAT_EQ(found[i]->getPositionY(), expect[i].at.y);
        EXPECT_FLOAT_EQ(found[i]->getScaleX(), 1.25f);
        EXPECT_FLOAT_EQ(found[i]->getScaleY(), 1.25f);
    }

    stage::Sprite* bg = nullptr;
    for (stage::Node* child : layer->getChildren()) {
        if (auto* s = dynamic_cast<stage::Sprite*>(child)) bg = s;
    }
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getFileName(), "menubg.png");
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    EXPECT_EQ(bg->getPosition(), stage::Vec2(500, 300));
    // The background was loaded at once, not through the loader.
    EXPECT_FALSE(bg->getTexture() == nullptr || bg->getTexture()->isEmpty());
    stage::ReleasePool::instance().drain();
}

TEST_F(LoadingSenceThreaded, ProgressShowsTruncatedPercentAndHandsOverAtTheLastNotice) {
    LoadingSence* layer = LoadingSence::create();
    ASSERT_NE(layer, nullptr);
    layer->retain();
    // notices received -> progress text
    const std::pair<int, const char*> steps[] = {
        {1, "1%"}, {2, "3%"}, {13, "25%"}, {26, "50%"}, {27, "51%"}, {39, "75%"}, {51, "98%"}, {52, "100%"},
    };
    int received = 0;
    for (const auto& [count, text] : steps) {
        while (received < count) {
            layer->loadingCallBack(nullptr);
            ++received;
        }
        EXPECT_EQ(progressText(layer), text) << count << " notices";
        EXPECT_EQ(Director::instance().isSceneChangePending(), count == 52) << count << " notices";
    }
    frame();
    EXPECT_NE(runningLayer<MenuSence>(), nullptr);
    layer->release();
}

// The pictures are asked for in the order of the list (a phone uploads them in that order, one a
// frame), and the four sounds are loaded ahead of their first play.
TEST_F(LoadingSenceThreaded, AsksForThePicturesInListOrderAndPreloadsTheSounds) {
    // An audio device that plays nothing, so that preloading keeps the decoded sounds.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    stage::AudioPlayer::end();
    auto& audio = stage::AudioPlayer::instance();
    auto& cache = stage::TextureCache::instance();
    cache.setCompletionsPerSecond(40);  // as the hosts: one a frame of 25 ms

    // The loader opens the files one after the other in the order they were asked for; a copy of
    // the assets folder under watch shows that order. menubg.png is loaded at once for the
    // background before the requests, and its request finds it in the cache.
    namespace fs = std::filesystem;
    const std::string assets = shelltest::makeTempDir("tavrel-assets");
    ASSERT_FALSE(assets.empty());
    for (const char* other : {"strings.plist", "ef_btn.mp3", "ef_clock.mp3", "ef_gamebtn.mp3", "ef_wrong.mp3"})
        fs::copy_file(fs::path(TAVREL_ASSETS_DIR) / other, fs::path(assets) / other);
    std::vector<std::string> expected;
    for (const std::string& name : expectedPictures()) {
        if (!fs::exists(fs::path(TAVREL_ASSETS_DIR) / name)) continue;
        fs::copy_file(fs::path(TAVREL_ASSETS_DIR) / name, fs::path(assets) / name);
        if (name != "menubg.png") expected.push_back(name);
    }
    EXPECT_GT(expected.size(), 40u);
    stage::FileUtils::instance().setAssetsPath(assets);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, assets.c_str(), IN_OPEN), 0);

    Director::instance().runWithScene(LoadingSence::createScene());
    if (audio.hasDevice()) {
        EXPECT_EQ(audio.cachedEffectCount(), 4u);
        for (const char* sound : {"ef_btn.mp3", "ef_clock.mp3", "ef_gamebtn.mp3", "ef_wrong.mp3"}) {
            audio.playEffect(sound);
            EXPECT_EQ(audio.cachedEffectCount(), 4u) << sound << " was not among the preloaded sounds";
        }
    } else {
        ADD_FAILURE() << "SDL's dummy audio driver opened no device";
    }

    cache.waitForPendingLoads();
    std::vector<std::string> opened;
    alignas(inotify_event) char buf[64 * 1024];
    ssize_t n;
    while ((n = read(watch, buf, sizeof buf)) > 0) {
        for (char* at = buf; at < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(at);
            const std::string name = ev->len ? ev->name : "";
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && name != "menubg.png" &&
                std::find(opened.begin(), opened.end(), name) == opened.end())
                opened.push_back(name);
            at += sizeof(inotify_event) + ev->len;
        }
    }
    close(watch);
    EXPECT_EQ(opened, expected);
    for (int i = 0; i < 100 && runningLayer<MenuSence>() == nullptr; ++i) frame();
    EXPECT_NE(runningLayer<MenuSence>(), nullptr);
    cache.setCompletionsPerSecond(0);
    std::error_code ec;
    fs::remove_all(assets, ec);
}

// A partial assets folder: the text table, the background and a few of the pictures; some of the
// others are in the cache already, so their notices come back before those of earlier requests.
TEST_F(LoadingSenceThreaded, HandsOverAfterFiftyTwoNoticesWithMissingPicturesInAnyOrder) {
    namespace fs = std::filesystem;
    const std::string assets = shelltest::makeTempDir("tavrel-assets");
    ASSERT_FALSE(assets.empty());
    const fs::path source(TAVREL_ASSETS_DIR);
    for (const char* name : {"strings.plist", "menubg.png", "btn_exit.png", "gatebg.png", "fog_2.png"}) {
        fs::copy_file(source / name, fs::path(assets) / name);
    }
    for (const char* name : {"title_7.png", "star_ani4.png", "btn_start.png"}) {
        stage::TextureCache::instance().addImage(name);
    }
    stage::FileUtils::instance().setAssetsPath(assets);

    stage::Scene* scene = LoadingSence::createScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    std::vector<std::string> seen = {progressText(scene->getChildren().front())};
    Director::instance().runWithScene(scene);
    int framesAt100 = 0;
    for (int i = 0; i < 100 && runningLayer<MenuSence>() == nullptr; ++i) {
        if (auto* loading = runningLayer<LoadingSence>()) {
            seen.push_back(progressText(loading));
            if (seen.back() == "100%") {
                ++framesAt100;
                EXPECT_EQ(loading->getLoaded(), 52);
            }
        }
        frame();
    }
    ASSERT_NE(runningLayer<MenuSence>(), nullptr);
    EXPECT_EQ(framesAt100, 1);  // drawn once before the menu takes over
    // Every text shown is a truncated percentage of k of 52, never going back.
    std::set<std::string> valid;
    for (int k = 0; k <= 52; ++k) valid.insert(std::to_string(k * 100 / 52) + "%");
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(valid.count(seen[i])) << seen[i];
        if (i > 0) {
            EXPECT_GE(std::stoi(seen[i]), std::stoi(seen[i - 1]));
        }
    }
    EXPECT_EQ(seen.front(), "0%");
    // Every picture of the list was asked for (missing ones are cached empty).
    for (const std::string& name : expectedPictures()) {
        EXPECT_NE(stage::TextureCache::instance().getTextureForKey(name), nullptr) << name;
    }
    EXPECT_EQ(expectedPictures().size(), 52u);
    std::error_code ec;
    fs::remove_all(assets, ec);
}

TEST_F(LoadingSenceThreaded, AnswersAfterTheScreenIsGoneAreDropped) {
    Director::instance().runWithScene(LoadingSence::createScene());
    Director::instance().drawFrame(0.025f);  // no waiting for the loader here
    // The screen is replaced before (most of) the pictures have reported back.
    stage::Scene* other = stage::Scene::create();
    Director::instance().replaceScene(other);
    Director::instance().drawFrame(0.025f);
    ASSERT_EQ(Director::instance().getRunningScene(), other);
    frames(3);
    EXPECT_EQ(Director::instance().getRunningScene(), other);
    EXPECT_FALSE(Director::instance().isSceneChangePending());
}

namespace {

// The screen goes before its pictures have reported back: none of its completions still to come
// runs, whether the screen is still held somewhere or freed (a completion would then touch the
// freed screen, which the sanitizer build catches); the pictures still land in the cache.
TEST_F(LoadingSenceThreaded, AScreenThatGoesBeforeItsLoadsFinishRunsNoneOfItsCompletions) {
    auto& cache = stage::TextureCache::instance();
    cache.setCompletionsPerSecond(40);  // the entering frame (of 25 ms) completes exactly one request
    for (bool heldElsewhere : {true, false}) {
        SCOPED_TRACE(heldElsewhere ? "held elsewhere" : "freed");
        cache.removeAllTextures();
        stage::Scene* scene = LoadingSence::createScene();
        stage::RefPtr<stage::Node> layer;
        if (heldElsewhere) layer.reset(scene->getChildren().front());
        EXPECT_EQ(cache.pendingCount(), 52u);
        Director::instance().runWithScene(scene);
        frame();
        EXPECT_EQ(cache.pendingCount(), 51u);
        Director::instance().replaceScene(stage::Scene::create());
        // Every picture has reported back before this frame, whose scene change comes first.
        frames(60);
        EXPECT_EQ(cache.pendingCount(), 0u);
        EXPECT_EQ(runningLayer<LoadingSence>(), nullptr);
        EXPECT_EQ(runningLayer<MenuSence>(), nullptr);
        EXPECT_FALSE(Director::instance().isSceneChangePending());
        if (heldElsewhere) {
            EXPECT_EQ(static_cast<LoadingSence*>(layer.get())->getLoaded(), 1);
        }
        for (const std::string& name : expectedPictures()) EXPECT_NE(cache.getTextureForKey(name), nullptr) << name;
        Director::instance().reset();
        useWindow(stage::Size(800, 480));
    }
    cache.setCompletionsPerSecond(0);
}

}  // namespace
