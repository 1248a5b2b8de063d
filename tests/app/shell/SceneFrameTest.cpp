/*
 * Checks the screen frame end to end: how a screen is created, set up, given touch and key events,
 * ticked, laid out and replaced. Each test makes a small screen class through SceneFrame::create,
 * whose init() runs the frame's begin step, then its own work, then the finish step. Most of the
 * event tests put the screen in a scene, show it, feed the Director's dispatcher or run frames,
 * and read counters the screen kept. The Director, release pool, audio player and text table are
 * shared by the whole process, so loops over cases reset the Director and set the window again
 * before building the next screen.
 */
#include "app/shell/SceneFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "tests/app/shell/ShellTestSupport.h"
#include "stage/director/Transition.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

using stage::Director;
using stage::KeyCode;

namespace {

// GoogleTest builds a new fixture object for each test, so members such as sounds_ and dataDir_
// belong to one test, while the singletons the tests reach through instance() outlive it.
class SceneFrameTest : public shelltest::ShellTest {};

// A screen of the common frame that records what reaches it.
class ProbeSence : public ScreenLayer {
public:
    // Static because create() takes no arguments: init() reads the value while the screen is being
    // made, so a test has to set it before calling create().
    static float period;  // handed to finishInit
    static stage::Scene* createScene() { return SceneFrame::createScene<ProbeSence>(); }
    static ProbeSence* create() { return SceneFrame::create<ProbeSence>(); }
    // The begin step fills winSize and texts through references, so it has to come before anything
    // that uses them. A false result from either step makes init() fail, and create() then yields
    // null.
    bool init() override {
        if (!SceneFrame::beginInit(this, winSize, texts)) return false;
        return SceneFrame::finishInit(this, period);
    }
    void keyback() override { ++backs; }
    void update(float) override { ++ticks; }
    // This class has no touch-began callback of its own, so the count rises only if the inherited
    // one claims the touch.
    void onTouchEnded(stage::Touch*, stage::Event*) override { ++touchEnds; }

    int backs = 0;
    int ticks = 0;
    int touchEnds = 0;
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
};
float ProbeSence::period = SceneFrame::kDefaultPeriod;

// A screen that declines every touch with its own touch-began callback.
class DecliningSence : public ScreenLayer {
public:
    static DecliningSence* create() { return SceneFrame::create<DecliningSence>(); }
    bool init() override {
        if (!SceneFrame::beginInit(this, winSize, texts)) return false;
        return SceneFrame::finishInit(this);
    }
    void keyback() override {}
    // Refusing the touch here means the dispatcher must not deliver its end, so touchEnds is
    // expected to stay 0.
    bool onTouchBegan(stage::Touch*, stage::Event*) override { return false; }
    void onTouchEnded(stage::Touch*, stage::Event*) override { ++touchEnds; }
    int touchEnds = 0;
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
};

// A screen whose members have no initialisers, made in memory filled with a pattern: a screen
// that is value-initialised starts with them zero, as the app's screens (whose counters and
// pointers are set in init() or not at all) rely on.
class BareSence : public stage::Layer {
public:
    static BareSence* create() { return SceneFrame::create<BareSence>(); }
    // The class's own operator new is picked up by the new expression inside create(). The pattern
    // is written before construction, so zero members can only come from value-initialisation and
    // not from memory that happened to be clear.
    static void* operator new(size_t size) {
        void* p = ::operator new(size);
        std::memset(p, 0xA5, size);
        return p;
    }
    static void operator delete(void* p) { ::operator delete(p); }
    bool init() override { return stage::Layer::init(); }
    // Keep these two without initialisers and the class without a constructor of its own: either
    // would set the members or turn off the zeroing, and the test would no longer measure what
    // create() does.
    int count;
    void* pointer;
};

// A screen whose initialisation fails.
class FailingSence : public stage::Layer {
public:
    static FailingSence* create() { return SceneFrame::create<FailingSence>(); }
    bool init() override { return false; }
};

// A screen with one button whose handler follows the frame: click sound on the ended event only.
class ButtonSence : public ScreenLayer {
public:
    static ButtonSence* create() { return SceneFrame::create<ButtonSence>(); }
    bool init() override {
        if (!SceneFrame::beginInit(this, winSize, texts)) return false;
        // The button can only be placed after the begin step has filled winSize. Half of an 800 x
        // 480 window is (400, 240), the point the button test touches.
        button = stage::ui::Button::create("btn_start.png");
        SceneFrame::place(button, winSize, 0.5f, 0.5f);
        // The handler returns before both the sound and the count for any other event type, so a
        // test can check clicks and sounds_ against each other.
        button->addTouchEventListener([this](stage::Ref*, stage::ui::Widget::TouchEventType type) {
            if (!SceneFrame::isButtonEnded(type)) return;
            SceneFrame::playClick();
            ++clicks;
        });
        addChild(button);
        return SceneFrame::finishInit(this);
    }
    void keyback() override {}
    stage::ui::Button* button = nullptr;
    int clicks = 0;
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
};

// A screen that writes down every callback that reaches it, in order; its own key callback replaces
// the frame's back key handling.
class RecordingSence : public ScreenLayer {
public:
    static RecordingSence* create() { return SceneFrame::create<RecordingSence>(); }
    bool init() override {
        if (!SceneFrame::beginInit(this, winSize, texts)) return false;
        return SceneFrame::finishInit(this);
    }
    void keyback() override { calls += "back "; }
    // Has to claim the touch, since the moved, ended and cancelled entries would otherwise be
    // missing from the record.
    bool onTouchBegan(stage::Touch*, stage::Event*) override {
        calls += "began ";
        return true;
    }
    void onTouchMoved(stage::Touch*, stage::Event*) override { calls += "moved "; }
    void onTouchEnded(stage::Touch*, stage::Event*) override { calls += "ended "; }
    void onTouchCancelled(stage::Touch*, stage::Event*) override { calls += "cancelled "; }
    // Writes the numeric value of the key code, so the expected record depends on the enum's
    // numbering: BACK appears as key6 and A as key124.
    void onKeyReleased(stage::KeyCode code, stage::Event*) override {
        calls += "key" + std::to_string(static_cast<int>(code)) + " ";
    }
    std::string calls;
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
};

// Call this before the release pool is next drained: a new screen has a reference count of 1, held
// by the pool, and needs the scene to take it over.
template <class T>
stage::Scene* sceneWith(T* layer) {
    stage::Scene* scene = stage::Scene::create();
    scene->addChild(layer);
    return scene;
}

}  // namespace

TEST_F(SceneFrameTest, CreateHandsOverToThePoolAndFailedInitGivesNull) {
    ProbeSence* layer = ProbeSence::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(stage::ReleasePool::instance().contains(layer));
    // The single reference is the pool's, so a caller must not release the screen itself and has
    // to add it to a parent to keep it.
    EXPECT_EQ(layer->getReferenceCount(), 1u);
    BareSence* bare = BareSence::create();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->count, 0) << "not value-initialised";
    EXPECT_EQ(bare->pointer, nullptr);

    EXPECT_EQ(FailingSence::create(), nullptr);

    stage::Scene* scene = ProbeSence::createScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ProbeSence*>(scene->getChildren().front()), nullptr);

    // A screen that fails to initialise still gives a scene, only one without children, so a
    // caller of createScene() can't tell the failure from a null result.
    stage::Scene* empty = SceneFrame::createScene<FailingSence>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    // None of these objects was shown, so they are let go here; the pointers above must not be
    // used after this.
    stage::ReleasePool::instance().drain();
}

TEST_F(SceneFrameTest, OnlyTheBackKeyCallsKeyback) {
    struct Case {
        KeyCode code;
        int backs;
    };
    const Case cases[] = {
        {KeyCode::BACK, 1},  {KeyCode::NONE, 0},  {KeyCode::BACKSPACE, 0},
        {KeyCode::ENTER, 0}, {KeyCode::SPACE, 0}, {KeyCode::A, 0},
    };
    ProbeSence* layer = ProbeSence::create();
    show(sceneWith(layer));
    auto* dispatcher = Director::instance().getEventDispatcher();
    EXPECT_EQ(dispatcher->listenerCountForTarget(layer), 2u);  // touch and keyboard
    for (const Case& c : cases) {
        // One screen serves all the cases, so the count starts again for each. Sending both press
        // and release also shows that the back key counts once per pair, not once per event.
        layer->backs = 0;
        dispatcher->keyPressed(c.code);
        dispatcher->keyReleased(c.code);
        EXPECT_EQ(layer->backs, c.backs) << "key code " << static_cast<int>(c.code);
    }
}

TEST_F(SceneFrameTest, TouchBeganClaimsTheTouchUnlessTheScreenDeclines) {
    ProbeSence* probe = ProbeSence::create();
    show(sceneWith(probe));
    auto* dispatcher = Director::instance().getEventDispatcher();
    dispatcher->touchBegan(1, stage::Vec2(100, 100));
    // The touch ends far from where it began and still reaches the screen: once claimed, a touch
    // is followed by its id, not by its position.
    dispatcher->touchEnded(1, stage::Vec2(700, 400));
    EXPECT_EQ(probe->touchEnds, 1);

    // Removes the first scene so that only the declining screen can receive the second touch. The
    // dispatcher fetched earlier is used again, so reset() has to keep the same object.
    Director::instance().reset();
    useWindow(stage::Size(800, 480));
    DecliningSence* declining = DecliningSence::create();
    show(sceneWith(declining));
    dispatcher->touchBegan(2, stage::Vec2(100, 100));
    dispatcher->touchEnded(2, stage::Vec2(100, 100));
    EXPECT_EQ(declining->touchEnds, 0);
}

TEST_F(SceneFrameTest, EveryCallbackReachesTheScreensOverride) {
    RecordingSence* screen = RecordingSence::create();
    ASSERT_NE(screen, nullptr);
    show(sceneWith(screen));
    auto* dispatcher = Director::instance().getEventDispatcher();
    dispatcher->touchBegan(1, stage::Vec2(100, 100));
    dispatcher->touchMoved(1, stage::Vec2(120, 100));
    dispatcher->touchEnded(1, stage::Vec2(140, 100));
    // A touch finishes either ended or cancelled, so the cancel path needs a second touch with its
    // own id.
    dispatcher->touchBegan(2, stage::Vec2(300, 300));
    dispatcher->touchCancelled(2, stage::Vec2(300, 300));
    dispatcher->keyPressed(KeyCode::BACK);
    dispatcher->keyReleased(KeyCode::BACK);
    dispatcher->keyPressed(KeyCode::A);
    dispatcher->keyReleased(KeyCode::A);
    // The screen's own key callback stands in for the frame's: the back key does not reach keyback().
    EXPECT_EQ(screen->calls, "began moved ended began cancelled key6 key124 ");
}

TEST_F(SceneFrameTest, PeriodicCallbackRunsAtTheGivenInterval) {
    struct Case {
        float period;
        int ticksIn2s;
    };
    // The counts pin the periods down to a range: 8 ticks in 2.025 s fit a period above 0.225 s
    // and up to about 0.253 s. The extra 0.025 s keeps a tick due at 2 s from hanging on rounding.
    const Case cases[] = {
        {SceneFrame::kDefaultPeriod, 1},
        {SceneFrame::kMenuPeriod, 8},
        {SceneFrame::kModeListPeriod, 10},
    };
    for (const Case& c : cases) {
        Director::instance().reset();
        useWindow(stage::Size(800, 480));
        ProbeSence::period = c.period;
        ProbeSence* layer = ProbeSence::create();
        show(sceneWith(layer));
        frames(80);  // 2.025 s since the scene was entered
        EXPECT_EQ(layer->ticks, c.ticksIn2s) << "period " << c.period;
    }
    // The value is static and would carry over into later tests. The loop uses EXPECT and not
    // ASSERT, so a failed case still gets here.
    ProbeSence::period = SceneFrame::kDefaultPeriod;
}

TEST_F(SceneFrameTest, InitStopsBackgroundMusicButTheBareInitDoesNot) {
    // The full init also seeds the random numbers from the current time (the menu draws the user
    // id from them), the bare init leaves them alone.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        std::srand(static_cast<unsigned>(before));
        const int fromNow = std::rand();
        // Moves the generator to another seed after noting the first number for the current
        // second. If init() did not seed, the next number would follow from seed 1 instead of
        // matching fromNow.
        std::srand(1);
        ProbeSence* seeded = ProbeSence::create();
        ASSERT_NE(seeded, nullptr);
        const int afterInit = std::rand();
        if (std::time(nullptr) != before) continue;  // the second turned meanwhile: try again
        EXPECT_EQ(afterInit, fromNow);
        break;
    }
    // Takes the first number of seed 7, then seeds with 7 again. The bare init must neither reseed
    // nor draw, so the next number is still that first one.
    std::srand(7);
    const int seven = std::rand();
    std::srand(7);
    class SeedProbe : public stage::Layer {
    public:
        bool init() override { return SceneFrame::beginBareInit(this, winSize, texts); }
        stage::Size winSize;
        stage::TextTable* texts = nullptr;
    };
    ASSERT_NE(SceneFrame::create<SeedProbe>(), nullptr);
    EXPECT_EQ(std::rand(), seven);

    auto& audio = stage::AudioPlayer::instance();
    audio.playBackgroundMusic("bgmusic_menu.mp3", true);
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());

    // Hides the class of the same name at the top within this test; this one runs the bare begin
    // step.
    class BareSence : public stage::Layer {
    public:
        bool init() override { return SceneFrame::beginBareInit(this, winSize, texts); }
        stage::Size winSize;
        stage::TextTable* texts = nullptr;
    };
    // The bare init has to be checked first, while the music plays, because the full init further
    // down stops it.
    BareSence* bare = SceneFrame::create<BareSence>();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(bare->winSize, stage::Size(800, 480));
    EXPECT_EQ(bare->texts, &stage::TextTable::instance());

    ProbeSence* full = ProbeSence::create();
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(full->winSize, stage::Size(800, 480));
    stage::ReleasePool::instance().drain();
}

TEST_F(SceneFrameTest, LayoutMapsTheDesignSpaceOntoTheWindow) {
    // The two factors differ, so a mix-up of width and height would show in the results.
    useWindow(stage::Size(1200, 960));  // 1.5 x 2 per design unit
    const stage::Size win = Director::instance().getWinSize();
    ProbeSence* layer = ProbeSence::create();
    ASSERT_NE(layer, nullptr);

    stage::Node* node = stage::Node::create();
    // Position is a fraction of the window: 0.93 x 1200 = 1116 and 0.90 x 960 = 864. The scale is
    // multiplied by the window factors: 0.6 x 1.5 = 0.9 and 0.6 x 2 = 1.2.
    SceneFrame::place(node, win, 0.93f, 0.90f, 0.6f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1116.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 864.f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.2f);

    stage::Sprite* bg = SceneFrame::addBackground(layer, win, "menubg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getParent(), layer);
    // Below the panel's order of 0, so the background is drawn behind it.
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    EXPECT_EQ(bg->getPosition(), stage::Vec2(600, 480));
    EXPECT_FLOAT_EQ(bg->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 2.f);

    stage::ui::Layout* panel = SceneFrame::addPanel(layer, win);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), layer);
    EXPECT_EQ(panel->getLocalZOrder(), 0);
    // The panel keeps the design size and is stretched by its scale: 800 x 1.5 = 1200 and 480 x 2
    // = 960. Its children can therefore be placed in design units.
    EXPECT_EQ(panel->getContentSize(), stage::Size(800, 480));
    EXPECT_EQ(panel->getAnchorPoint(), stage::Vec2(0.5f, 0.5f));
    // The panel covers the window exactly.
    stage::Rect box = panel->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 0.f);
    EXPECT_FLOAT_EQ(box.getMinY(), 0.f);
    EXPECT_FLOAT_EQ(box.getMaxX(), 1200.f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 960.f);

    stage::Node* child = stage::Node::create();
    panel->addChild(child);
    // Positions are fractions of the panel, 0.22 x 800 = 176 and 0.80 x 480 = 384, and the scales
    // go in unchanged because the panel's own scale is applied on top. In the window that gives
    // (264, 768).
    SceneFrame::placeInPanel(child, 0.22f, 0.80f, 0.5f, 0.6f);
    EXPECT_FLOAT_EQ(child->getPositionX(), 176.f);
    EXPECT_FLOAT_EQ(child->getPositionY(), 384.f);
    EXPECT_FLOAT_EQ(child->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(child->getScaleY(), 0.6f);
    // (22 %, 80 %) of the panel is (22 %, 80 %) of the window.
    stage::Vec2 world = child->convertToWorldSpace(stage::Vec2(0, 0));
    EXPECT_NEAR(world.x, 0.22f * 1200.f, 1e-3);
    EXPECT_NEAR(world.y, 0.80f * 960.f, 1e-3);
    stage::ReleasePool::instance().drain();
}

TEST_F(SceneFrameTest, GetTextGivesTheTableTextOrEmpty) {
    const std::string plist = dataDir_ + "texts.plist";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict>\n"
                            "<key>hello</key><string>\xe4\xbd\xa0\xe5\xa5\xbd</string>\n"
                            "<key>count</key><integer>3</integer>\n"
                            "</dict></plist>\n";
    ASSERT_TRUE(stage::TextTable::instance().loadConfigFile(plist));
    EXPECT_EQ(SceneFrame::getText("hello"), "\xe4\xbd\xa0\xe5\xa5\xbd");
    EXPECT_EQ(SceneFrame::getText("missing"), "");
    EXPECT_EQ(SceneFrame::getText("count"), "");  // not a text
    // A null key gets the same answer as an absent one.
    EXPECT_EQ(SceneFrame::getText(nullptr), "");
}

TEST_F(SceneFrameTest, SoundsPlayOnceWithFixedParametersAndTheSwitchGatesTheVariants) {
    struct Case {
        // A plain function pointer without arguments. Effects that need a file name are wrapped in
        // lambdas without captures, which the unary plus turns into such pointers.
        void (*play)();
        bool soundOn;
        const char* file;  // null: nothing is played
    };
    const Case cases[] = {
        {&SceneFrame::playClick, true, "ef_btn.mp3"},
        {&SceneFrame::playClick, false, "ef_btn.mp3"},
        {&SceneFrame::playWrong, false, "ef_wrong.mp3"},
        {&SceneFrame::playClickIfSoundOn, true, "ef_btn.mp3"},
        {&SceneFrame::playClickIfSoundOn, false, nullptr},
        {&SceneFrame::playWrongIfSoundOn, true, "ef_wrong.mp3"},
        {&SceneFrame::playWrongIfSoundOn, false, nullptr},
        {+[] { SceneFrame::playEffect("ef_wrong2.mp3"); }, false, "ef_wrong2.mp3"},
        {+[] { SceneFrame::playEffectIfSoundOn("ef_wrong2.mp3"); }, true, "ef_wrong2.mp3"},
        {+[] { SceneFrame::playEffectIfSoundOn("ef_wrong2.mp3"); }, false, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Emptied for each case, so a size of 1 below means exactly one sound from this call.
        sounds_.clear();
        GameUtil::isSoundOpen = cases[i].soundOn;
        cases[i].play();
        if (cases[i].file == nullptr) {
            EXPECT_TRUE(sounds_.empty()) << "case " << i;
            continue;
        }
        // Has to be an ASSERT, as the lines below index the first entry.
        ASSERT_EQ(sounds_.size(), 1u) << "case " << i;
        EXPECT_EQ(sounds_[0].file, cases[i].file);
        EXPECT_FALSE(sounds_[0].loop);
        EXPECT_DOUBLE_EQ(sounds_[0].pitch, 1.0);
        EXPECT_DOUBLE_EQ(sounds_[0].pan, 0.0);
        EXPECT_DOUBLE_EQ(sounds_[0].gain, 1.0);
    }
}

TEST_F(SceneFrameTest, ButtonPressDraggedOffPlaysNothing) {
    ButtonSence* layer = ButtonSence::create();
    ASSERT_NE(layer, nullptr);
    show(sceneWith(layer));
    auto* dispatcher = Director::instance().getEventDispatcher();
    const stage::Vec2 centre(400, 240);  // view coordinates of the button's centre
    const stage::Vec2 outside(10, 10);

    dispatcher->touchBegan(1, centre);
    dispatcher->touchMoved(1, outside);
    dispatcher->touchEnded(1, outside);
    EXPECT_EQ(layer->clicks, 0);
    EXPECT_TRUE(sounds_.empty());

    // Cancelled while still over the button, which shows that the position alone does not make a
    // click.
    dispatcher->touchBegan(2, centre);
    dispatcher->touchCancelled(2, centre);
    EXPECT_EQ(layer->clicks, 0);
    EXPECT_TRUE(sounds_.empty());

    // An unbroken press at the same point does click, so the zeros above are not due to touches
    // that missed the button.
    dispatcher->touchBegan(3, centre);
    dispatcher->touchEnded(3, centre);
    EXPECT_EQ(layer->clicks, 1);
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_EQ(sounds_[0].file, "ef_btn.mp3");
}

TEST_F(SceneFrameTest, SceneChangeUsesTheNamedTransition) {
    struct Case {
        SceneFrame::Transition transition;
        const char* kind;  // "fade", "flip" or "none"
        float duration;
    };
    const Case cases[] = {
        {SceneFrame::Transition::Fade, "fade", 1.0f},
        {SceneFrame::Transition::FadeShort, "fade", 0.5f},
        {SceneFrame::Transition::FlipX, "flip", 1.0f},
        {SceneFrame::Transition::None, "none", 0.f},
    };
    for (const Case& c : cases) {
        Director::instance().reset();
        useWindow(stage::Size(800, 480));
        show(ProbeSence::createScene());
        stage::Scene* next = ProbeSence::createScene();
        SceneFrame::replaceScene(next, c.transition);
        // The replacement takes effect with the next frame. The running scene is then the
        // transition wrapping the new scene, or the new scene itself when there is no transition.
        frame();
        stage::Scene* running = Director::instance().getRunningScene();
        if (std::string(c.kind) == "none") {
            EXPECT_EQ(running, next);
            continue;
        }
        auto* transition = dynamic_cast<stage::TransitionScene*>(running);
        ASSERT_NE(transition, nullptr) << c.kind;
        EXPECT_EQ(transition->getInScene(), next);
        EXPECT_FLOAT_EQ(transition->getDuration(), c.duration);
        if (std::string(c.kind) == "fade") {
            EXPECT_NE(dynamic_cast<stage::TransitionFade*>(running), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<stage::TransitionFlipX*>(running), nullptr);
        }
        // Longer than the longest transition in the table, 1.0 s, after which the new scene must
        // run on its own.
        frames(60);  // 1.5 s: the transition is over
        EXPECT_EQ(Director::instance().getRunningScene(), next);
    }

    stage::Scene* before = Director::instance().getRunningScene();
    SceneFrame::replaceScene(nullptr);
    // Checked before the frame runs, since a pending change would be carried out by it.
    EXPECT_FALSE(Director::instance().isSceneChangePending());
    frame();
    EXPECT_EQ(Director::instance().getRunningScene(), before);
}

TEST_F(SceneFrameTest, TouchPointIsInSceneCoordinates) {
    // The touch counts y from the top and the scene from the bottom, so y becomes 480 - 80 = 400
    // while x stays 100. A null touch gives the origin.
    stage::Touch touch(1, stage::Vec2(100, 80), 480.f);  // 80 px below the top of a 480 px window
    EXPECT_EQ(SceneFrame::touchPoint(&touch), stage::Vec2(100, 400));
    EXPECT_EQ(SceneFrame::touchPoint(nullptr), stage::Vec2(0, 0));
}
