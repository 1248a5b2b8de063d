// The engine object: its services in order (each accessor hands out what it holds, stopping
// empties every slot and drops the scenes while what they reach still runs), and the input rules
// a host goes through: background, surface coordinates, typing, editing keys, transitions, and
// input posted from other threads.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <thread>
#include <vector>

#include "tests/stage/CoreFixture.h"
#include "tests/support/TestEngine.h"
#include "stage/director/Application.h"
#include "stage/director/SceneRegistry.h"
#include "stage/platform/system/Observer.h"
#include "stage/platform/system/Random.h"
#include "stage/base/EngineSlot.h"
#include "stage/base/MainQueue.h"
#include "stage/director/Engine.h"
#include "stage/director/Transition.h"
#include "stage/input/EventDispatcher.h"
#include "stage/input/EventListener.h"
#include "stage/input/TextInput.h"
#include "stage/node/NodeServices.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/render/Font.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/TextureCache.h"

using namespace stage;
using coretest::CoreTest;

namespace {

// Which services a node finds when it is destroyed.
class Witness : public Node {
public:
    // The node holds a plain pointer to the list and writes into it from its destructor, so the
    // list must outlive the node. It is autoreleased, so the caller adds it to a parent to keep
    // it.
    static Witness* create(std::vector<std::string>* found) {
        auto* w = new Witness();
        w->found_ = found;
        w->init();
        w->autorelease();
        return w;
    }

protected:
    // Asks each slot with get(), which answers null for an empty slot, because instance() would
    // end the program once a service has gone. The order of these checks is the order in which the
    // names are expected in the stop test below.
    ~Witness() override {
        if (EngineSlot<TextureCache>::get()) found_->push_back("textures");
        if (EngineSlot<TextInput>::get()) found_->push_back("text input");
        if (EngineSlot<MainQueue>::get()) found_->push_back("main queue");
        if (EngineSlot<NodeServices>::get() && NodeServices::instance().scheduler) found_->push_back("scheduler");
    }

private:
    std::vector<std::string>* found_ = nullptr;
};

template <class T>
bool inSlot() {
    // Can be asked with no engine running, which the checks before the start and after the stop
    // depend on.
    return EngineSlot<T>::get() != nullptr;
}

// True when all the listed slots agree with filled. A half-filled set gives false for both true
// and false, so everySlotIs(false) is a stronger check than !everySlotIs(true). A service that is
// not in this list is not covered, so a new slot has to be added here by hand.
bool everySlotIs(bool filled) {
    const bool all[] = {inSlot<NodeServices>(), inSlot<TextInput>(),   inSlot<ReleasePool>(), inSlot<MainQueue>(),
                        inSlot<FileUtils>(),    inSlot<TextTable>(),   inSlot<AppConfig>(),   inSlot<SettingsStore>(),
                        inSlot<HttpClient>(),   inSlot<FontLibrary>(), inSlot<GlyphCache>(),  inSlot<TextureCache>(),
                        inSlot<AudioPlayer>(),  inSlot<Director>()};
    for (bool b : all)
        if (b != filled) return false;
    return true;
}

TEST(EngineServices, AccessorsHandOutWhatTheEngineHoldsAndAStopEmptiesEverySlot) {
    EXPECT_FALSE(Engine::isRunning());
    EXPECT_TRUE(everySlotIs(false));
    // Held by pointer so that the test can end the engine in the middle and look at the slots
    // afterwards.
    auto engine = std::make_unique<testsupport::TestEngine>();
    EXPECT_TRUE(Engine::isRunning());
    EXPECT_TRUE(everySlotIs(true));
    // Compares addresses: the accessor and the engine must give the very same object, not an equal
    // one.
    EXPECT_EQ(&Director::instance(), &(*engine)->director());
    EXPECT_EQ(&MainQueue::instance(), EngineSlot<MainQueue>::get());

    engine.reset();
    EXPECT_FALSE(Engine::isRunning());
    EXPECT_TRUE(everySlotIs(false));
}

// Two engines made one after the other in one process: the second starts from fresh services
// and fresh engine state, nothing of the first is seen.
TEST(EngineServices, TheNextEngineStartsFromFreshServices) {
    Texture2D* firstPicture = nullptr;
    {
        // The inner block ends the first engine before the second is made. Each line in it leaves
        // a trace in a service or in engine state that the second engine could wrongly show.
        testsupport::TestEngine first;
        AppConfig::instance().set("left_over", "1");
        ASSERT_TRUE(TextTable::instance().loadConfigFile("strings.plist"));
        // Proves that the table really was filled. Without this the later check for a size of 0
        // would pass even if nothing had ever been loaded.
        ASSERT_GT(TextTable::instance().size(), 0u);
        SceneRegistry::add("LeftOver", [] { return Scene::create(); });
        ServiceObserver::set([](const std::string&, const ValueFields&) {});
        firstPicture = TextureCache::instance().addImage("title_1.png");
        ASSERT_NE(firstPicture, nullptr);
        EXPECT_NE(TextureCache::instance().getTextureForKey("title_1.png"), nullptr);
    }
    testsupport::TestEngine second;
    EXPECT_EQ(AppConfig::instance().get("left_over"), "");
    EXPECT_EQ(TextTable::instance().size(), 0u);
    EXPECT_FALSE(SceneRegistry::has("LeftOver"));
    EXPECT_EQ(TextureCache::instance().getTextureForKey("title_1.png"), nullptr);
    EXPECT_EQ(Engine::instance().application(), nullptr);
}

// The log sink of the configuration hears every line while its engine runs, and only then.
TEST(EngineServices, TheConfigurationsLogSinkHearsTheLinesWhileItsEngineRuns) {
    // Declared outside the block because the sink keeps a reference to it for as long as the
    // engine lives.
    std::vector<std::string> heard;
    ::testing::internal::CaptureStderr();
    {
        EngineConfig config = testsupport::testEngineConfig();
        config.logSink = [&heard](LogLevel level, const char* tag, const std::string& text) {
            // Builds the line in the form the expectations use: level letter, slash, tag, colon,
            // text, as in "W/engine-test: while it runs".
            heard.push_back(std::string(1, logLevelLetter(level)) + "/" + tag + ": " + text);
        };
        testsupport::TestEngine engine(config);
        logWarning("engine-test", "while it runs");
    }
    logWarning("engine-test", "after it stopped");
    // Ends the capture, so it has to come after both log lines.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(heard, (std::vector<std::string>{"W/engine-test: while it runs"}));
    EXPECT_NE(err.find("W/engine-test: after it stopped"), std::string::npos) << err;
    // The configured sink takes the place of standard error and does not add to it: the line
    // logged while the engine ran must be missing there, and the one logged after it must be
    // present.
    EXPECT_EQ(err.find("while it runs"), std::string::npos) << err;
}

// A host's own sink set before the engine (the phone's, set when its library loads) hears the
// lines again once an engine with a sink of its own has gone.
TEST(EngineServices, TheSinkSetBeforeAnEngineComesBackWhenItGoes) {
    // Two lists show who heard what. With one line logged in each phase, each list must end up
    // with exactly one entry, so a line heard by both sinks fails the test.
    std::vector<std::string> host, engine;
    setLogSink([&host](LogLevel, const char*, const std::string& text) { host.push_back(text); });
    {
        EngineConfig config = testsupport::testEngineConfig();
        config.logSink = [&engine](LogLevel, const char*, const std::string& text) { engine.push_back(text); };
        testsupport::TestEngine running(config);
        logWarning("engine-test", "while it runs");
    }
    logWarning("engine-test", "after it stopped");
    // The sink holds a reference to the local host list and is not tied to an engine's life, so it
    // is removed before that list goes out of scope.
    setLogSink({});
    EXPECT_EQ(engine, (std::vector<std::string>{"while it runs"}));
    EXPECT_EQ(host, (std::vector<std::string>{"after it stopped"}));
}

// A service reached once the engine has stopped ends the program, with a line naming it: no
// engine starts behind the host's back.
using EngineServicesDeathTest = ::testing::Test;
TEST_F(EngineServicesDeathTest, AServiceReachedAfterTheEngineStoppedEndsTheProgramNamingIt) {
    // In this style the child process runs the test program again from its start instead of going
    // on from a bare fork, which suits a statement that starts an engine and whatever threads come
    // with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        // Used as a regular expression against the child's error output, which is why the
        // parentheses are escaped.
        const char* service;
        void (*reach)();
    } cases[] = {
        {"AppConfig \\(the app settings\\)", [] { (void)AppConfig::instance().get("x"); }},
        {"Director \\(the director\\)", [] { (void)&Director::instance(); }},
        {"TextureCache \\(the texture cache\\)", [] { TextureCache::instance().removeAllTextures(); }},
        {"SceneRegistry \\(the scene registry\\)", [] { (void)SceneRegistry::has("MenuSence"); }},
        {"Random \\(the random generator\\)", [] { (void)Random::randomInt(0, 1); }},
        {"Engine \\(the engine object\\)", [] { (void)Engine::instance(); }},
    };
    for (const auto& c : cases) {
        // The statement runs in a child process, so the parent never has this engine. The inner
        // braces destroy the engine between the two calls: the first shows that the call works on
        // a live engine, so the death can only be blamed on the second.
        EXPECT_DEATH(
            {
                {
                    testsupport::TestEngine engine;
                    c.reach();  // reached while it runs: fine
                }
                c.reach();
            },
            std::string(c.service) + " was reached while no engine runs")
            << c.service;
    }
}

TEST(EngineServices, StopDropsTheScenesWhileWhatTheyReachStillRuns) {
    testsupport::TestEngine engine;
    Director* director = &Director::instance();
    director->setView(View::createWithFrameSize("engine-test", Size(800.f, 480.f)));
    std::vector<std::string> found;
    Scene* scene = Scene::create();
    scene->addChild(Witness::create(&found));
    director->runWithScene(scene);
    // A frame of zero seconds runs the loop once without moving time on.
    engine->runFrame(0.f);
    // A picture still being decoded when the engine stops: its completion never runs, and the
    // loader is joined before the queue it posts into goes.
    bool completed = false;
    TextureCache::instance().addImageAsync("no-such-picture.png", [&](Texture2D*) { completed = true; });

    // Stopped by hand instead of by the destructor: found is declared after the engine and so is
    // destroyed before it, while the witness still has to write into it.
    engine.stop();
    // All four names must be there. A missing one means that this service was taken down before
    // the scenes were.
    EXPECT_EQ(found, (std::vector<std::string>{"textures", "text input", "main queue", "scheduler"}));
    EXPECT_FALSE(completed);
}

// A scene with a touch listener, a key listener and an edit box stand-in, each logging.
class EngineInput : public CoreTest {
protected:
    // Writes into the same log as the touch and key listeners, so one list shows the order across
    // all kinds of input.
    struct Typing : TextInputReceiver {
        explicit Typing(std::vector<std::string>& l) : log(l) {}
        void insertText(const std::string& utf8) override { log.push_back("text " + utf8); }
        void deleteBackward() override { log.push_back("erase"); }
        void insertReturn() override { log.push_back("return"); }
        std::vector<std::string>& log;
    };

    void SetUp() override {
        CoreTest::SetUp();
        scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        auto* touch = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, and the tests then look for its end or cancel in the
        // same log.
        touch->onTouchBegan = [this](Touch* t, Event*) {
            log.push_back("began " + std::to_string(t->getId()) + " " + point(t->getLocation()));
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) { log.push_back("moved " + std::to_string(t->getId())); };
        touch->onTouchEnded = [this](Touch* t, Event*) { log.push_back("ended " + std::to_string(t->getId())); };
        touch->onTouchCancelled = [this](Touch* t, Event*) {
            log.push_back("cancelled " + std::to_string(t->getId()));
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode c, Event*) { log.push_back("pressed " + std::to_string(int(c))); };
        keys->onKeyReleased = [this](KeyCode c, Event*) { log.push_back("released " + std::to_string(int(c))); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        runScene(scene);
    }
    void TearDown() override {
        // The receiver is a member of this fixture, so TextInput must let go of it before the
        // fixture is destroyed. The next two lines undo a surface size or a background state that
        // a test has left behind.
        TextInput::instance().detach(&typing);
        engine().setSurfaceSize(Size());
        engine().enterForeground();
        CoreTest::TearDown();
    }
    Engine& engine() { return *engine_; }
    // Cuts the coordinates to whole numbers so that positions can be compared as text.
    static std::string point(const Vec2& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    // One of each kind of input a user makes.
    void everyKind() {
        engine().touchBegan(1, Vec2(10.f, 20.f));
        engine().touchEnded(1, Vec2(10.f, 20.f));
        engine().handle(InputEvent::keyDown(KeyCode::BACK));
        engine().handle(InputEvent::keyUp(KeyCode::BACK));
        engine().handle(InputEvent::typed("a"));
        engine().handle(InputEvent::erase());
        engine().handle(InputEvent::returnKey());
        engine().handle(InputEvent::editKey(KeyCode::BACKSPACE, true, false));
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
    Typing typing{log};
};

TEST_F(EngineInput, EveryKindReachesTheAppInTheForeground) {
    TextInput::instance().attach(&typing);
    everyKind();
    // The touch at y 20 from the top is reported as 460 because locations count up from the bottom
    // of the 480 high view: 480 - 20. The key numbers are the values of the KeyCode enumerators,
    // so renumbering that enum changes these strings.
    EXPECT_EQ(log, (std::vector<std::string>{"began 1 10,460", "ended 1", "pressed 6", "released 6", "text a", "erase",
                                             "return", "erase"}));
}

TEST_F(EngineInput, NothingButForegroundReachesTheAppInTheBackground) {
    TextInput::instance().attach(&typing);
    // Put down before the switch so that going to the background has a touch to cancel.
    engine().touchBegan(2, Vec2(5.f, 5.f));
    engine().enterBackground();
    EXPECT_TRUE(engine().isInBackground());
    everyKind();
    // The cancel comes from enterBackground itself, and everyKind adds nothing after it. The
    // position is 480 - 5 = 475.
    EXPECT_EQ(log, (std::vector<std::string>{"began 2 5,475", "cancelled 2"}));
    engine().enterForeground();
    // The receiver was not attached again: going to the background and back leaves it in place.
    engine().handle(InputEvent::typed("b"));
    EXPECT_EQ(log.back(), "text b");
}

TEST_F(EngineInput, SurfacePointsAreMappedOntoTheView) {
    engine().setSurfaceSize(Size(1600.f, 960.f));  // the view is 800 x 480
    // The surface is twice the view in both directions, so (400, 100) becomes (200, 50), and
    // counted from the bottom y is 480 - 50 = 430.
    engine().touchBegan(3, Vec2(400.f, 100.f));
    EXPECT_EQ(log, (std::vector<std::string>{"began 3 200,430"}));
    // toView only scales: the far corner stays at y 480 and does not become 0. The turn to a
    // bottom origin happens later, when the touch reports its location.
    EXPECT_EQ(engine().toView(Vec2(1600.f, 960.f)), Vec2(800.f, 480.f));
}

struct EditKeyCase {
    const char* name;
    bool editing;
    KeyCode key;
    bool down, repeat;
    std::vector<std::string> expected;
};

TEST_F(EngineInput, EditingKeysTypeWhileAnEditBoxIsEditedAndAreKeysOtherwise) {
    // While something is edited, backspace acts on every repeat, enter only on its first press,
    // and letting go does nothing. Otherwise they are plain key presses and releases, and repeats
    // are dropped.
    const EditKeyCase cases[] = {
        {"backspace while editing", true, KeyCode::BACKSPACE, true, false, {"erase"}},
        {"held backspace repeats", true, KeyCode::BACKSPACE, true, true, {"erase"}},
        {"enter while editing", true, KeyCode::ENTER, true, false, {"return"}},
        {"held enter acts once", true, KeyCode::ENTER, true, true, {}},
        {"a key let go while editing", true, KeyCode::ENTER, false, false, {}},
        {"backspace with nothing edited", false, KeyCode::BACKSPACE, true, false, {"pressed 7"}},
        {"enter let go with nothing edited", false, KeyCode::ENTER, false, false, {"released 35"}},
        {"a repeat with nothing edited", false, KeyCode::BACKSPACE, true, true, {}},
    };
    for (const EditKeyCase& c : cases) {
        log.clear();
        // Each row sets the editing state itself, so the rows do not depend on their order.
        if (c.editing)
            TextInput::instance().attach(&typing);
        else
            TextInput::instance().detach(&typing);
        EXPECT_EQ(engine().isTyping(), c.editing) << c.name;
        engine().handle(InputEvent::editKey(c.key, c.down, c.repeat));
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(EngineInput, ATransitionHoldsEveryKindOfInput) {
    TextInput::instance().attach(&typing);
    director()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    engine().runFrame(0.1f);
    ASSERT_TRUE(director()->getRunningScene()->isTransition());
    everyKind();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    // Once it has ended typing goes where the user puts it again.
    for (int i = 0; i < 6; ++i) engine().runFrame(0.1f);
    ASSERT_FALSE(director()->getRunningScene()->isTransition());
    engine().handle(InputEvent::typed("c"));
    EXPECT_EQ(log, (std::vector<std::string>{"text c"}));
}

TEST_F(EngineInput, PostedInputWaitsForTheNextFrameAlsoInTheBackground) {
    TextInput::instance().attach(&typing);
    engine().post(InputEvent::typed("x"));
    engine().post(InputEvent::background());
    engine().post(InputEvent::typed("y"));
    engine().post(InputEvent::foreground());
    engine().post(InputEvent::typed("z"));
    // Posting only queues: nothing is handled on the spot, even though the caller is on the
    // engine's own thread here.
    EXPECT_TRUE(log.empty());
    engine().enterBackground();
    // The loop is stopped, but what was posted is still taken in (the foreground with it).
    engine().runFrame(0.025f);
    // The queue is taken in order, starting in the background: "x" is dropped, the background
    // event changes nothing, "y" is dropped, the foreground event lets input through again, and
    // "z" arrives.
    EXPECT_EQ(log, (std::vector<std::string>{"text z"}));
    EXPECT_FALSE(engine().isInBackground());
}

// A phone's UI thread and a second one post while the engine thread runs frames: every event is
// handled on the engine thread, once, in the order each thread posted it.
TEST_F(EngineInput, InputPostedFromTwoThreadsArrivesWholeAndInOrder) {
    TextInput::instance().attach(&typing);
    constexpr int kEach = 400;
    Engine& target = engine();
    // The number in each text is the thread's own count, which lets the check below find a lost,
    // repeated or swapped event.
    auto poster = [&target](char who) {
        for (int i = 0; i < kEach; ++i) target.post(InputEvent::typed(std::string(1, who) + std::to_string(i)));
    };
    std::thread a(poster, 'a');
    std::thread b(poster, 'b');
    // These frames run while the threads are still posting, so that taking in and posting overlap.
    // How many events they catch does not matter.
    for (int frame = 0; frame < 50; ++frame) engine().runFrame(0.f);
    a.join();
    b.join();
    // Both threads are done by now, so this frame takes in whatever was posted after the last
    // frame of the loop.
    engine().runFrame(0.f);
    // Holds the number expected next from each thread. The order between the two threads is left
    // open, as it depends on scheduling.
    std::vector<int> next(2, 0);
    for (const std::string& entry : log) {
        ASSERT_EQ(entry.rfind("text ", 0), 0u) << entry;
        // For "text a12" the letter at index 5 names the thread, and the rest from index 6 is its
        // count, 12.
        const int who = entry[5] == 'a' ? 0 : 1;
        EXPECT_EQ(std::stoi(entry.substr(6)), next[who]) << entry;
        ++next[who];
    }
    // Catches events missing at the end, which leave no gap for the loop to notice.
    EXPECT_EQ(next, (std::vector<int>{kEach, kEach}));
}

}  // namespace
