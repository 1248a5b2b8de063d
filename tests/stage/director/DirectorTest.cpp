/*
 * Steps the director by hand, one drawFrame at a time, and checks what a frame does and in which
 * order: a waiting scene change, posted tasks, timers, actions, the drawing and last the drain of
 * the release pool. Scene requests are only noted until the next frame, so the tests ask first,
 * run a frame and then look. Hooks, tasks and probes report into locals of the test, which must
 * outlive them. Most tests use the CoreTest fixture, while the view and application tests at the
 * end build an engine of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/director/Engine.h"
#include "tests/support/TestEngine.h"
#include "tests/stage/CoreFixture.h"
#include "stage/action/Action.h"
#include "stage/base/MainQueue.h"
#include "stage/director/Application.h"
#include "stage/director/Transition.h"
#include "stage/input/EventListener.h"
#include "stage/platform/system/OpenURL.h"

using namespace stage;
using coretest::CoreTest;
using coretest::Probe;
using coretest::ProbeScene;

namespace {

// The two coordinate systems differ in where y starts, so converting either way gives height minus
// y and leaves x alone: 480 - 30 = 450, and 480 - 450 = 30.
TEST_F(CoreTest, WindowSizeComesFromTheViewAndCoordinatesFlip) {
    EXPECT_EQ(director()->getWinSize(), Size(800.f, 480.f));
    EXPECT_EQ(director()->convertToGL(Vec2(100.f, 30.f)), Vec2(100.f, 450.f));
    EXPECT_EQ(director()->convertToUI(Vec2(100.f, 450.f)), Vec2(100.f, 30.f));
    EXPECT_EQ(director()->convertToGL(Vec2(0.f, 480.f)), Vec2(0.f, 0.f));  // bottom-left corner

    // The window size follows the view's current frame, so the flip uses the new height at once:
    // 900 - 0 = 900.
    director()->getView()->setFrameSize(Size(1600.f, 900.f));
    EXPECT_EQ(director()->getWinSize(), Size(1600.f, 900.f));
    EXPECT_EQ(director()->convertToGL(Vec2(10.f, 0.f)), Vec2(10.f, 900.f));
    // Without a view the size is zero instead of the last one known.
    director()->setView(nullptr);
    EXPECT_EQ(director()->getWinSize(), Size(0.f, 0.f));
}

TEST_F(CoreTest, SettingsAndEnd) {
    director()->setAnimationInterval(0.025);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.025);
    director()->setDisplayStats(true);
    EXPECT_TRUE(director()->isDisplayStats());
    int ends = 0;
    // The hook has run by the time end() returns, with no frame needed in between.
    director()->setEndHook([&] { ++ends; });
    EXPECT_FALSE(director()->isEnded());
    director()->end();
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(ends, 1);
    // Reset takes back both the ended state and the stats setting.
    director()->reset();
    EXPECT_FALSE(director()->isEnded());
    EXPECT_FALSE(director()->isDisplayStats());
}

// A node that logs its destruction into the frame log.
class Tracer : public Node {
public:
    // The log pointer is set straight after construction because the destructor writes through it
    // unchecked. The pool holds the only reference unless someone retains the node, so an
    // unadopted one dies at the next drain. The log must outlive it.
    static Tracer* create(std::vector<std::string>* log) {
        auto* t = new Tracer();
        t->log_ = log;
        t->init();
        t->autorelease();
        return t;
    }

protected:
    ~Tracer() override { log_->push_back("drain"); }
    std::vector<std::string>* log_;
};

TEST_F(CoreTest, FrameRunsItsStepsInOrder) {
    std::vector<std::string> log;
    Scene* first = Scene::create();
    Scene* second = nullptr;  // made in the frame that asks for it
    // Any scene other than first is logged as the second, which works although second is still
    // null when the hook is set.
    director()->setSceneChangedHook([&](Scene* s) { log.push_back(s == first ? "scene first" : "scene second"); });
    director()->setDrawHook([&](Scene* s) { log.push_back(s == first ? "draw first" : "draw second"); });
    director()->runWithScene(first);
    EXPECT_EQ(director()->getRunningScene(), nullptr);  // takes effect in the next frame
    EXPECT_TRUE(director()->isSceneChangePending());

    MainQueue::instance().post([&] { log.push_back("task"); });
    // An interval of 0 fires in each frame.
    first->schedule([&](float) { log.push_back("timer"); }, 0.f, "t");
    first->runAction(CallFunc::create([&] {
        log.push_back("action");
        Tracer::create(&log);  // never adopted: freed by the drain
    }));
    director()->drawFrame(0.1f);
    // The scene change has to be the first step: the timer and the action belong to first, which
    // starts running in this very frame, and both still get their turn in it.
    EXPECT_EQ(log, (std::vector<std::string>{"scene first", "task", "timer", "action", "draw first", "drain"}));

    // A replacement asked for in a frame: that frame still draws the old scene.
    log.clear();
    // The timer removes itself so that the replacement is asked for once. The new scene is made in
    // the middle of a frame and has to live through that frame's drain to be shown in the next
    // one.
    first->schedule(
        [&](float) {
            second = Scene::create();
            director()->replaceScene(second);
            first->unschedule("swap");
        },
        0.f, "swap");
    // Otherwise the old timer would add its own line to the log of the next frame.
    first->unschedule("t");
    director()->drawFrame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"draw first"}));
    EXPECT_EQ(director()->getRunningScene(), first);
    log.clear();
    director()->drawFrame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"scene second", "draw second"}));
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_EQ(director()->getTotalFrames(), 3u);
}

TEST_F(CoreTest, DirectReplacementExitsAndFreesTheOldScene) {
    bool oldGone = false, childGone = false;
    // The flags turn true when the scene and its child are freed.
    ProbeScene* old = ProbeScene::create(&oldGone);
    old->addChild(Probe::create("child", &childGone));
    runScene(old);
    int fires = 0;
    // This would fire in the next frame if the old scene were still running by the time timers are
    // served.
    old->schedule([&](float) { ++fires; }, 0.f, "tick");
    director()->replaceScene(Scene::create());
    director()->drawFrame(0.1f);
    EXPECT_TRUE(oldGone);
    EXPECT_TRUE(childGone);
    EXPECT_EQ(fires, 0);  // the change comes before the timers of that frame
    EXPECT_TRUE(director()->getRunningScene()->isRunning());
    EXPECT_EQ(director()->getVisibleScene(), director()->getRunningScene());
}

TEST_F(CoreTest, StoppedLoopDoesNothingAndResumesWhereItWas) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    // One second for 100 units, so 0.5 s of frames puts the node at 50. The steps and the interval
    // are exact in binary, so the timer fires precisely at 0.25 s and 0.5 s.
    n->runAction(MoveTo::create(1.f, Vec2(100.f, 0.f)));
    int fires = 0, draws = 0, tasks = 0;
    scene->schedule([&](float) { ++fires; }, 0.25f, "tick");
    director()->setDrawHook([&](Scene*) { ++draws; });
    frames(4, 0.125f);  // 0.5 s
    EXPECT_FLOAT_EQ(n->getPositionX(), 50.f);
    EXPECT_EQ(fires, 2);
    const double timeBefore = director()->getTotalTime();
    const unsigned framesBefore = director()->getTotalFrames();
    bool orphanGone = false;

    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    MainQueue::instance().post([&] { ++tasks; });
    // Nothing retains this node, so it waits in the release pool, and its survival shows that a
    // stopped frame does not drain.
    Probe::create("orphan", &orphanGone);
    // The four frames before the stop have already been counted.
    draws = 0;
    // 6.25 s of frames, more than enough to finish the move and fire the timer many times if any
    // of that time counted.
    frames(50, 0.125f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50.f);
    EXPECT_EQ(fires, 2);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(tasks, 0);
    EXPECT_FALSE(orphanGone);
    EXPECT_EQ(director()->getTotalTime(), timeBefore);
    EXPECT_EQ(director()->getTotalFrames(), framesBefore);

    director()->startAnimation();
    // Time goes on from 0.5 s to 0.625 s, hence 62.5: the stopped time is not made up for. The
    // waiting task and the drain are served in this first frame.
    director()->drawFrame(0.125f);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(orphanGone);
    EXPECT_FLOAT_EQ(n->getPositionX(), 62.5f);
    // Three more steps reach 1.0 s, which ends the move and adds the firings at 0.75 s and 1.0 s.
    frames(3, 0.125f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100.f);
    EXPECT_EQ(fires, 4);
}

TEST_F(CoreTest, SceneChangedHookSkipsTransitionScenes) {
    std::vector<Scene*> changed;
    director()->setSceneChangedHook([&](Scene* s) { changed.push_back(s); });
    Scene* first = Scene::create();
    runScene(first);
    Scene* second = Scene::create();
    director()->replaceScene(second);
    director()->drawFrame(0.1f);
    Scene* third = Scene::create();
    // The frames add up to 0.75 s, longer than the 0.5 s fade, so third is the running scene at
    // the end. A report for the transition itself would make a fourth entry in the list.
    director()->replaceScene(TransitionFade::create(0.5f, third));
    frames(3, 0.25f);
    EXPECT_EQ(changed, (std::vector<Scene*>{first, second, third}));
    EXPECT_EQ(director()->getRunningScene(), third);
}

// Builds up every kind of state that could keep a node alive or call into it later: an endless
// action, a timer, a listener with a touch under way, a scene change not yet made and a posted
// task. One reset has to let go of them all.
TEST_F(CoreTest, ResetFreesScenesPendingScenesAndEverythingElse) {
    bool runningGone = false, pendingGone = false, childGone = false;
    ProbeScene* running = ProbeScene::create(&runningGone);
    auto* child = Probe::create("child", &childGone);
    running->addChild(child);
    runScene(running);
    child->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    child->schedule([](float) {}, 0.5f, "tick");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
    director()->getEventDispatcher()->touchBegan(1, Vec2(10.f, 10.f));  // a touch in progress
    // The pending scene is held by a transition that has not started, so freeing the transition
    // must free it too.
    director()->replaceScene(TransitionFlipX::create(1.f, ProbeScene::create(&pendingGone)));
    int tasks = 0;
    MainQueue::instance().post([&] { ++tasks; });

    director()->reset();
    EXPECT_TRUE(runningGone);
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(pendingGone);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isSceneChangePending());
    EXPECT_EQ(MainQueue::instance().pendingCount(), 0u);
    EXPECT_EQ(ReleasePool::instance().size(), 0u);
    EXPECT_EQ(director()->getView(), nullptr);
    // A frame with no scene and no view must still be possible, and it shows that the posted task
    // was dropped rather than put off.
    director()->drawFrame(0.1f);
    EXPECT_EQ(tasks, 0);
}

TEST(ViewTest, ViewsTakeTheEnginesViewSize) {
    stage::EngineConfig config = testsupport::testEngineConfig();
    config.viewSize = Size(1280.f, 720.f);
    testsupport::TestEngine engine(config);
    View* view = View::create("stagekit-pro");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "stagekit-pro");
    EXPECT_EQ(view->getFrameSize(), Size(1280.f, 720.f));
    // A new size (the window was resized) is the view's and every later view's.
    Director::instance().setView(view);
    // The resize reaches the view through the director, which is why the view is set there first.
    engine->setViewSize(Size(640.f, 400.f));
    EXPECT_EQ(view->getFrameSize(), Size(640.f, 400.f));
    EXPECT_EQ(View::create("later")->getFrameSize(), Size(640.f, 400.f));

    GLContextAttrs attrs;
    attrs.depthBits = 16;
    View::setGLContextAttrs(attrs);
    EXPECT_EQ(View::getGLContextAttrs(), attrs);
    // The attributes are static, so they are put back to their defaults for later tests.
    View::setGLContextAttrs(GLContextAttrs{});

    EXPECT_EQ(Director::instance().getWinSize(), Size(640.f, 400.f));
    // Lets go of the view while the engine is still there.
    Director::instance().reset();
}

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// An application registers itself with the engine on construction and is taken out again on
// destruction, which the null checks around the inner scope show.
TEST(ApplicationTest, SingleInstanceAndOpenURLGoesToTheLauncher) {
    testsupport::TestEngine engine_;
    EXPECT_EQ(Engine::instance().application(), nullptr);
    std::vector<std::string> opened;
    // The launcher stands in for the system's browser and writes to a local list, so it has to be
    // removed before the test ends.
    setURLLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    {
        TestApp app;
        EXPECT_EQ(Engine::instance().application(), &app);
        EXPECT_TRUE(app.openURL("https://example.com/policy.html"));
        // Refused before it gets to the launcher, which would have returned true and added it to
        // the list.
        EXPECT_FALSE(app.openURL("javascript:alert(1)"));
    }
    EXPECT_EQ(Engine::instance().application(), nullptr);
    setURLLauncher(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/policy.html"}));
}

}  // namespace
