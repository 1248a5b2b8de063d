/*
 * Drives the application object and the entry function in-process, without starting the program.
 * Launching fills the shared Director with a view, a frame interval and a first scene, and loads
 * the text table. The background and foreground calls then stop and restart the animation of that
 * same Director. The entry function sits a step above: it stores the Java environment, registers
 * the scenes by name and installs a new application object in the engine. As this state belongs to
 * the process, a case first sets what it checks to some other value or resets it.
 */
#include "stage/director/Engine.h"
#include "app/shell/AppDelegate.h"

#include <gtest/gtest.h>

#include "tests/app/shell/ShellTestSupport.h"
#include "app/menu/MenuSence.h"
#include "app/shell/AppEntry.h"
#include "app/shell/GameSetting.h"
#include "app/shell/LoadingSence.h"
#include "stage/action/Action.h"
#include "stage/director/SceneRegistry.h"
#include "stage/director/Transition.h"
#include "stage/platform/system/JavaBridge.h"

using stage::Director;
using stage::View;

namespace {

class AppDelegateTest : public shelltest::ShellTest {};
// Launching starts the loading screen, whose pictures are decoded on the loader thread.
class AppLaunchThreaded : public shelltest::ShellTest {};

}  // namespace

TEST_F(AppDelegateTest, AsksForTheContextAttributesInTableOrder) {
    // Each starting value differs from the expected one in its place (1 against 8, 5 against 24, 7
    // against 0), so an attribute that the call leaves alone fails below.
    View::setGLContextAttrs(stage::GLContextAttrs{1, 2, 3, 4, 5, 6, 7});
    AppDelegate app;
    app.initGLContextAttrs();
    const stage::GLContextAttrs got = View::getGLContextAttrs();
    const int expected[] = {8, 8, 8, 8, 24, 8, 0};
    const int actual[] = {got.redBits,   got.greenBits,   got.blueBits,          got.alphaBits,
                          got.depthBits, got.stencilBits, got.multisamplingCount};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(actual[i], expected[i]) << "attribute " << i;
}

TEST_F(AppLaunchThreaded, LaunchMakesOneViewOnlyWhenNoneExists) {
    struct Case {
        bool viewExists;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        Director* director = &Director::instance();
        // Both passes run in one process, so what the first launch left must go: the first case
        // needs a Director without a view, and the cleared text table makes the later "loading"
        // check prove that this launch filled it.
        director->reset();
        stage::TextTable::instance().clear();
        View* existing = nullptr;
        if (c.viewExists) {
            existing = View::createWithFrameSize("host-view", stage::Size(1024, 600));
            director->setView(existing);
        }
        // Turned on beforehand so that finding it off afterwards is the work of the launch.
        director->setDisplayStats(true);

        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());

        View* view = director->getView();
        ASSERT_NE(view, nullptr);
        if (c.viewExists) {
            EXPECT_EQ(view, existing);                                // the host's view, not a second one
            EXPECT_EQ(view->getFrameSize(), stage::Size(1024, 600));  // and left at the host's size
        } else {
            EXPECT_EQ(view->getViewName(), "stagekit-pro");
        }
        EXPECT_FALSE(director->isDisplayStats());
        // 0.025 s a frame is 40 frames a second, the same step the tests pass to drawFrame.
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.025);
        EXPECT_FALSE(SceneFrame::getText("loading").empty());  // the text table is loaded

        // The loading screen is the first scene, without a transition.
        director->drawFrame(0.025f);
        stage::Scene* running = director->getRunningScene();
        ASSERT_NE(running, nullptr);
        EXPECT_FALSE(running->isTransition());
        EXPECT_NE(runningLayer<LoadingSence>(), nullptr);
    }
}

TEST_F(AppDelegateTest, BackgroundAndForegroundKeepTheSceneAndItsActions) {
    AppDelegate app;
    Director* director = &Director::instance();
    show(MenuSence::createScene());
    stage::Scene* scene = director->getRunningScene();
    MenuSence* menu = runningLayer<MenuSence>();
    ASSERT_NE(menu, nullptr);
    stage::Node* mover = stage::Node::create();
    menu->addChild(mover);
    // Linear over 1 s from x = 0 to 400, so each 0.025 s frame moves the node by 10 and its
    // position tells how many frames really ran.
    mover->runAction(stage::MoveTo::create(1.0f, stage::Vec2(400, 0)));
    auto& audio = stage::AudioPlayer::instance();
    audio.playBackgroundMusic("bgmusic_menu.mp3", true);

    frames(10);  // 0.25 s
    const float before = mover->getPositionX();
    EXPECT_NEAR(before, 100.f, 0.5f);

    sounds_.clear();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    // Were the Director still animating, these 20 frames would carry the node 200 further, to 300.
    frames(20);
    EXPECT_FLOAT_EQ(mover->getPositionX(), before);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());  // audio is not paused

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    // Ten frames before and ten after make 0.5 s, hence 200. Counting the 20 background frames as
    // well would give 1 s and 400.
    frames(10);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(runningLayer<MenuSence>(), menu);
    EXPECT_NEAR(mover->getPositionX(), 200.f, 0.5f);  // on from where it stopped
    EXPECT_EQ(mover->getNumberOfRunningActions(), 1u);
    // 50 counted frames are 1.25 s, past the end of the action, so the node must rest at exactly
    // 400 and not overshoot.
    frames(30);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 400.f);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(AppDelegateTest, MenuBackKeyEndsTheApp) {
    GameSetting::set(GameSetting::isUserAgreeYszc, true);  // no consent dialog holds the key
    show(MenuSence::createScene());
    // Another key goes first, to show that the app ends on Back and not on just any released key.
    Director::instance().getEventDispatcher()->keyReleased(stage::KeyCode::ENTER);
    EXPECT_FALSE(Director::instance().isEnded());
    Director::instance().getEventDispatcher()->keyReleased(stage::KeyCode::BACK);
    EXPECT_TRUE(Director::instance().isEnded());
}

TEST_F(AppDelegateTest, EntryLogsKeepsTheEnvironmentAndReplacesTheApplication) {
    // The environment is a zero-filled local and the test compares only its address.
    JNIEnv fakeEnv{};
    testing::internal::CaptureStderr();
    tavrelEntry(&fakeEnv);
    const std::string log = testing::internal::GetCapturedStderr();
    // One line, the entry's own, under the tag the phone's log is filtered by.
    EXPECT_EQ(log, "D/main: tavrelEntry: creating the application\n");
    EXPECT_EQ(stage::JavaBridge::getEnv(), &fakeEnv);

    auto* first = dynamic_cast<AppDelegate*>(stage::Engine::instance().application());
    ASSERT_NE(first, nullptr);
    for (const char* name : {"LoadingSence", "MenuSence"}) {
        EXPECT_TRUE(stage::SceneRegistry::has(name)) << name;
    }
    // The registry must build a usable scene and not just know its name: a menu layer as the one
    // child.
    stage::Scene* byName = stage::SceneRegistry::create("MenuSence");
    ASSERT_NE(byName, nullptr);
    ASSERT_EQ(byName->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MenuSence*>(byName->getChildren().front()), nullptr);

    testing::internal::CaptureStderr();
    // The second call passes null, which must replace the stored pointer too; otherwise it would
    // still point at the local above once the test returns.
    tavrelEntry(nullptr);
    testing::internal::GetCapturedStderr();
    auto* second = dynamic_cast<AppDelegate*>(stage::Engine::instance().application());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);  // a new object; the old one was destroyed (else the leak check fails)
    EXPECT_EQ(stage::JavaBridge::getEnv(), nullptr);
    // The scene made by name was never run, so the pool is emptied here instead of leaving its
    // objects to a later test.
    stage::ReleasePool::instance().drain();
}
