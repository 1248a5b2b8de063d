/*
 * Steps the director through scene changes by fixed amounts of time and checks what each frame
 * draws, which scene is running and when a scene is destroyed. The fixture hooks the director's
 * drawing so that a frame visits the given scene: marker nodes log their name and world transform,
 * and a recording queue collects the filled rectangles. Both records are cleared at the start of
 * each draw, so they describe the latest frame only. Destruction is read from flags handed to the
 * probe scenes. Most steps are binary fractions of a second, which keeps the expected progress
 * exact in float.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/stage/CoreFixture.h"
#include "stage/action/Action.h"
#include "stage/director/Transition.h"
#include "stage/input/EventListener.h"

using namespace stage;
using coretest::CoreTest;
using coretest::Probe;
using coretest::ProbeScene;
using coretest::RecordingQueue;

namespace {

// Records which scene content was drawn, and with which transform.
class Marker : public Node {
public:
    // The log is not owned and must outlive the node, which appends to it at each draw.
    static Marker* create(const std::string& name, std::vector<std::pair<std::string, AffineTransform>>* log) {
        auto* m = new Marker();
        m->setName(name);
        m->log_ = log;
        m->init();
        m->autorelease();
        return m;
    }
    // The world transform includes whatever the transition applied above the scene, which is how
    // the flip test can read the squash from a plain node.
    void draw(Canvas&, const AffineTransform& world, float) override { log_->push_back({getName(), world}); }

private:
    std::vector<std::pair<std::string, AffineTransform>>* log_;
};

class TransitionTest : public CoreTest {
protected:
    // Also called by hand, once per case, in the test that keeps the shown scene, so it has to
    // build both scenes anew each time. Only the old scene is run here; the new one waits for a
    // test to bring it in.
    void SetUp() override {
        CoreTest::SetUp();
        // The hook must be in place before the first scene runs. The records are cleared even when
        // there is no scene, so a frame that draws nothing leaves them empty and not stale.
        director()->setDrawHook([this](Scene* s) {
            queue.rects.clear();
            drawn.clear();
            if (s) s->visit(queue, AffineTransform::identity(), 1.f);
        });
        oldScene = ProbeScene::create(&oldGone);
        oldScene->addChild(Marker::create("old", &drawn));
        runScene(oldScene);
        newScene = ProbeScene::create(&newGone);
        newScene->addChild(Marker::create("new", &drawn));
    }
    std::vector<std::string> drawnNames() const {
        std::vector<std::string> names;
        for (auto& d : drawn) names.push_back(d.first);
        return names;
    }

    RecordingQueue queue;
    std::vector<std::pair<std::string, AffineTransform>> drawn;
    bool oldGone = false, newGone = false;
    ProbeScene* oldScene = nullptr;
    ProbeScene* newScene = nullptr;
};

TEST_F(TransitionTest, FadeDrawsOldThenNewUnderABlackCover) {
    // The cover grows to full over the first half and shrinks over the second: at progress 0.25 it
    // is half of 255, rounded to 128, at 0.5 it is 255, and at 0.75 it is 128 again. The scenes
    // are exchanged at exactly 0.5, under the full cover.
    director()->replaceScene(TransitionFade::create(1.f, newScene));
    struct Expect {
        const char* scene;
        uint8_t cover;
    };
    // Frames of 0.25 s: progress 0.25, 0.5, 0.75, then the end.
    const Expect expected[] = {{"old", 128}, {"new", 255}, {"new", 128}};
    for (const Expect& e : expected) {
        director()->drawFrame(0.25f);
        ASSERT_TRUE(director()->getRunningScene()->isTransition());
        EXPECT_EQ(drawnNames(), std::vector<std::string>{e.scene});
        ASSERT_EQ(queue.rects.size(), 1u);
        EXPECT_EQ(queue.rects[0].color, Color4B(0, 0, 0, e.cover));
        EXPECT_FLOAT_EQ(queue.rects[0].rect.size.width, 800.f);
        EXPECT_FLOAT_EQ(queue.rects[0].rect.size.height, 480.f);
    }
    // The fourth step reaches 1.0. In that same frame the new scene takes over, is drawn without a
    // cover, and the old one is destroyed.
    director()->drawFrame(0.25f);
    EXPECT_EQ(director()->getRunningScene(), newScene);
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"new"});
    EXPECT_TRUE(queue.rects.empty());
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(newGone);
}

TEST_F(TransitionTest, FlipSquashesAboutTheVerticalCentreLine) {
    auto* flip = TransitionFlipX::create(1.f, newScene);
    director()->replaceScene(flip);
    director()->drawFrame(0.25f);  // first half: the old scene at half width
    // The width falls from 1 to 0 over the first half and rises again over the second: progress
    // 0.25 gives 0.5, 0.5 gives 0, and 0.625 gives 0.25.
    EXPECT_FLOAT_EQ(flip->squash(), 0.5f);
    ASSERT_EQ(drawnNames(), std::vector<std::string>{"old"});
    // Refers into the drawn list, which the next frame clears, so it must not be used after
    // another drawFrame.
    const AffineTransform& w = drawn[0].second;
    EXPECT_FLOAT_EQ(w.a, 0.5f);
    EXPECT_FLOAT_EQ(w.d, 1.f);
    // Scaling about x = 400 needs a shift of 400 * (1 - 0.5) = 200; at a width of 0.25 further
    // down it is 400 * 0.75 = 300.
    EXPECT_FLOAT_EQ(w.tx, 200.f);  // x = 400 stays put
    EXPECT_FLOAT_EQ(w.apply(Vec2(400.f, 0.f)).x, 400.f);

    director()->drawFrame(0.25f);  // edge-on
    EXPECT_FLOAT_EQ(flip->squash(), 0.f);
    // At zero width neither scene is visited at all.
    EXPECT_TRUE(drawn.empty());

    director()->drawFrame(0.125f);  // second half: the new scene opening up
    EXPECT_FLOAT_EQ(flip->squash(), 0.25f);
    ASSERT_EQ(drawnNames(), std::vector<std::string>{"new"});
    EXPECT_FLOAT_EQ(drawn[0].second.a, 0.25f);
    EXPECT_FLOAT_EQ(drawn[0].second.tx, 300.f);

    // Goes past the end, 0.625 + 0.5 = 1.125, and must still finish cleanly at full width.
    director()->drawFrame(0.5f);
    EXPECT_EQ(director()->getRunningScene(), newScene);
    ASSERT_EQ(drawnNames(), std::vector<std::string>{"new"});
    EXPECT_FLOAT_EQ(drawn[0].second.a, 1.f);
    EXPECT_TRUE(oldGone);
}

TEST_F(TransitionTest, BlocksInputThenDestroysTheOldSceneAndHandsOver) {
    EventDispatcher* d = director()->getEventDispatcher();
    std::vector<std::string> events;
    // Gives a scene one touch and one key listener. The name is captured by value because the
    // callbacks outlive this call, while the events list is shared by reference.
    auto listen = [&](Node* node, const std::string& who) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&events, who](Touch*, Event*) {
            events.push_back(who + " began");
            return true;
        };
        l->onTouchCancelled = [&events, who](Touch*, Event*) { events.push_back(who + " cancelled"); };
        l->onTouchEnded = [&events, who](Touch*, Event*) { events.push_back(who + " ended"); };
        d->addEventListenerWithSceneGraphPriority(l, node);
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [&events, who](KeyCode, Event*) { events.push_back(who + " key"); };
        d->addEventListenerWithSceneGraphPriority(k, node);
    };
    listen(oldScene, "old");
    listen(newScene, "new");
    int newTicks = 0;
    // An interval of 0 ticks once per frame, so the count tells in how many frames the new scene's
    // timers ran.
    newScene->schedule([&](float) { ++newTicks; }, 0.f, "tick");

    d->touchBegan(1, Vec2(10.f, 10.f));  // a finger down on the old scene
    director()->replaceScene(TransitionFade::create(1.f, newScene));
    director()->drawFrame(0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"old began", "old cancelled"}));
    EXPECT_TRUE(d->isInputBlocked());
    // The incoming scene already counts as the visible one, although at progress 0.25 the fade
    // still draws the old one.
    EXPECT_EQ(director()->getVisibleScene(), newScene);
    EXPECT_TRUE(newScene->isRunning());  // entered at the start: its timers run
    EXPECT_TRUE(oldScene->isRunning());

    events.clear();
    // This finger was cancelled when the transition began, so lifting it must not reach the old
    // scene as an end.
    d->touchEnded(1, Vec2(10.f, 10.f));
    d->touchBegan(2, Vec2(10.f, 10.f));
    d->touchEnded(2, Vec2(10.f, 10.f));
    d->keyReleased(KeyCode::BACK);
    director()->drawFrame(0.5f);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(oldGone);

    director()->drawFrame(0.25f);  // the end
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(director()->getRunningScene(), newScene);
    EXPECT_FALSE(d->isInputBlocked());
    // One tick for each of the three frames of 0.25, 0.5 and 0.25 s, the first and the last of the
    // transition included.
    EXPECT_EQ(newTicks, 3);
    d->touchBegan(3, Vec2(10.f, 10.f));
    d->touchEnded(3, Vec2(10.f, 10.f));
    d->keyReleased(KeyCode::BACK);
    EXPECT_EQ(events, (std::vector<std::string>{"new began", "new ended", "new key"}));
}

TEST_F(TransitionTest, NewTransitionDuringATransitionLeavesNoScenesBehind) {
    bool thirdGone = false;
    director()->replaceScene(TransitionFade::create(1.f, newScene));
    director()->drawFrame(0.25f);
    // The incoming scene asks for another change while the first transition still runs.
    ProbeScene* third = ProbeScene::create(&thirdGone);
    third->addChild(Marker::create("third", &drawn));
    director()->replaceScene(TransitionFlipX::create(1.f, third));
    director()->drawFrame(0.25f);
    // Cutting the fade short destroys the scene it was leaving, while the scene it was bringing in
    // lives on as the one the flip leaves.
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(newGone);
    EXPECT_TRUE(newScene->isRunning());
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"new"});  // the flip starts from the shown scene
    // Adds 1 s to the 0.25 s already run, enough to end the flip.
    frames(4, 0.25f);
    EXPECT_TRUE(newGone);
    EXPECT_EQ(director()->getRunningScene(), third);
    EXPECT_TRUE(third->isRunning());
}

TEST_F(TransitionTest, PlainReplacementCutsATransitionShort) {
    director()->replaceScene(TransitionFade::create(1.f, newScene));
    director()->drawFrame(0.25f);
    bool lastGone = false;
    ProbeScene* last = ProbeScene::create(&lastGone);
    director()->replaceScene(last);
    director()->drawFrame(0.25f);
    // Both scenes of the unfinished fade go in a single frame, and the input block is lifted
    // although the fade never reached its end.
    EXPECT_TRUE(oldGone);
    EXPECT_TRUE(newGone);
    EXPECT_EQ(director()->getRunningScene(), last);
    EXPECT_FALSE(director()->getEventDispatcher()->isInputBlocked());
}

// A change to the scene that is already running, or already coming in through a transition,
// keeps that scene as it is: its timers, actions and listeners go on.
TEST_F(TransitionTest, ReplacingWithTheSceneAlreadyShownKeepsItWhole) {
    struct Case {
        const char* name;
        // May draw frames itself, as the cases that interrupt a fade do, so the number of ticks
        // before the check differs from case to case.
        std::function<void(Director*, Scene* running, Scene* other)> change;
        bool throughNew;  // the kept scene is newScene (else oldScene)
    };
    const std::vector<Case> cases = {
        {"plain, the running scene", [](Director* d, Scene* old, Scene*) { d->replaceScene(old); }, false},
        {"fade into the running scene",
         [](Director* d, Scene* old, Scene*) { d->replaceScene(TransitionFade::create(0.5f, old)); }, false},
        {"plain, the scene a fade brings in",
         [](Director* d, Scene*, Scene* in) {
             d->replaceScene(TransitionFade::create(1.f, in));
             d->drawFrame(0.25f);
             d->replaceScene(in);
         },
         true},
        {"flip to the scene a fade brings in",
         [](Director* d, Scene*, Scene* in) {
             d->replaceScene(TransitionFade::create(1.f, in));
             d->drawFrame(0.25f);
             d->replaceScene(TransitionFlipX::create(0.5f, in));
         },
         true},
        {"fade back to the scene a fade leaves",
         [](Director* d, Scene* old, Scene* in) {
             d->replaceScene(TransitionFade::create(1.f, in));
             d->drawFrame(0.25f);
             d->replaceScene(TransitionFade::create(0.5f, old));
         },
         false},
        {"plain, back to the scene a fade leaves",
         [](Director* d, Scene* old, Scene* in) {
             d->replaceScene(TransitionFade::create(1.f, in));
             d->drawFrame(0.25f);
             d->replaceScene(old);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown once more after the loop,
        // so both must stand being called twice in a row.
        SetUp();
        int ticks[2] = {0, 0};
        Scene* scenes[2] = {oldScene, newScene};
        for (int k = 0; k < 2; ++k) {
            Node* child = Node::create();
            scenes[k]->addChild(child);
            // The timer sits on a child, so the check covers the scene's contents and not just the
            // scene node.
            child->schedule([&ticks, k](float) { ++ticks[k]; }, 0.f, "tick");
            // Has no callbacks, as it is only there to be counted.
            auto* l = EventListenerKeyboard::create();
            director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scenes[k]);
        }
        Scene* kept = c.throughNew ? newScene : oldScene;
        int* keptTicks = &ticks[c.throughNew ? 1 : 0];
        c.change(director(), oldScene, newScene);
        // Two seconds, longer than the longest transition in the table.
        frames(8, 0.25f);  // any transition is over
        ASSERT_EQ(director()->getRunningScene(), kept);
        EXPECT_TRUE(kept->isRunning());
        EXPECT_FALSE(c.throughNew ? newGone : oldGone);
        // Exactly one: 0 would mean the change removed the scene's listener, 2 that it was added
        // again.
        EXPECT_EQ(director()->getEventDispatcher()->listenerCountForTarget(kept), 1u);
        const int before = *keptTicks;
        frames(2, 0.25f);
        // Measured as a difference over two frames: a stopped timer would add 0, and one scheduled
        // twice would add 4.
        EXPECT_EQ(*keptTicks, before + 2);
        // Must run inside the loop body, because the timers hold references to this round's ticks.
        TearDown();
    }
}

}  // namespace

// A transition of n frames at the app's frame interval ends on the n-th frame, whatever the
// rounding of 0.025 s in float: 1.0 s is 40 frames, 0.5 s 20 and 0.025 s one.
TEST_F(TransitionTest, EndsOnItsLastFrameAtTheFrameInterval) {
    struct Case {
        float seconds;
        int frames;
    };
    for (const Case c : {Case{1.f, 40}, Case{0.5f, 20}, Case{0.025f, 1}, Case{2.f, 80}}) {
        ProbeScene* in = ProbeScene::create(nullptr);
        director()->replaceScene(TransitionFade::create(c.seconds, in));
        // Takes no time, so the transition starts at progress 0 and the first 0.025 s step counts
        // as frame 1.
        director()->drawFrame(0.f);  // the change takes effect
        int n = 0;
        // The limit turns a transition that does not end into a failed count instead of a hang.
        while (director()->getRunningScene()->isTransition() && n < 1000) {
            director()->drawFrame(0.025f);
            ++n;
        }
        EXPECT_EQ(n, c.frames) << c.seconds << " s";
        // This scene is also the one that the next round's fade leaves.
        EXPECT_EQ(director()->getRunningScene(), in);
    }
}
