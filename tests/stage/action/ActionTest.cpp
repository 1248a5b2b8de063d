/*
 * Runs actions on nodes by drawing frames of a chosen length and compares the node's state with
 * values worked out by hand. A test first makes a scene the running one, which draws a frame of
 * zero length, then adds a node, gives it an action and lets the director's frames move time on. A
 * table covers the state halfway and at the end of single actions. The other tests cover what
 * happens between actions: time left over when a step ends, endless repeats, and call steps that
 * stop, replace or remove what is running. Most frame lengths are binary fractions, so that an
 * action can end exactly on a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/stage/CoreFixture.h"
#include "stage/action/Action.h"

using namespace stage;
using coretest::CoreTest;

namespace {

// 1/64 s: exact in binary, so frame counts do not depend on rounding.
constexpr float kDt = 1.f / 64.f;

// One row of the table. setUp and checkHalf may be nullptr and are tested before use; make and
// checkEnd are called without a test, so each row has to give them. The action comes from a
// function because the rows are built before the test's engine exists.
struct EndStateCase {
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    float duration;
    std::function<void(Node*)> setUp;
    std::function<FiniteTimeAction*()> make;
    std::function<void(Node*)> checkHalf;
    std::function<void(Node*)> checkEnd;
};

class ActionEndStateTest : public CoreTest, public ::testing::WithParamInterface<EndStateCase> {};

TEST_P(ActionEndStateTest, HalfwayEndAndTiming) {
    const EndStateCase& c = GetParam();
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    if (c.setUp) c.setUp(n);
    n->runAction(c.make());

    // Rounded up, because an action ends in the first frame that reaches its duration: 1 s takes
    // 64 frames, while 0.9 s is 57.6 frames and ends in the 58th.
    const int framesToEnd = static_cast<int>(std::ceil(static_cast<double>(c.duration) / kDt));
    const int half = framesToEnd / 2;
    frames(half, kDt);
    // The halfway state is compared only if a frame falls on it. For 1 s, 32 frames are exactly
    // 0.5 s. For 0.9 s, 29 frames are 0.453 s and not 0.45 s, so a checkHalf given there would be
    // passed over silently.
    if (c.checkHalf && std::fabs(half * kDt - c.duration / 2) < 1e-6f) c.checkHalf(n);
    // Stops one frame short of the end, for 1 s after 32 + 31 frames, so that the two counts below
    // pin the finish to a single frame.
    frames(framesToEnd - half - 1, kDt);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "finished one frame early";
    frames(1, kDt);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "not finished at its duration";
    c.checkEnd(n);
    frames(10, kDt);  // nothing changes afterwards
    c.checkEnd(n);
}

// The By actions work from the state that setUp leaves: a scale of 2.2 under the reverse of a
// growth by 1.1 ends at 2.2 / 1.1 = 2, and a rotation of 10 turned by 180 ends at 190. FadeTo goes
// from 255 to 55 and so passes 155 halfway. The Blink rows start once visible and once hidden, and
// each has to end as it began.
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionEndStateTest,
    ::testing::Values(
        EndStateCase{"MoveTo", 1.f, [](Node* n) { n->setPosition(-30.f, 10.f); },
                     [] { return MoveTo::create(1.f, Vec2(170.3f, -45.7f)); },
                     [](Node* n) {
                         // Halfway between start and target: (-30 + 170.3) / 2 = 70.15 and (10 -
                         // 45.7) / 2 = -17.85.
                         EXPECT_NEAR(n->getPositionX(), 70.15f, 1e-3f);
                         EXPECT_NEAR(n->getPositionY(), -17.85f, 1e-3f);
                     },
                     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(170.3f, -45.7f)); }},  // exactly
        EndStateCase{"ScaleBy", 0.5f, [](Node* n) { n->setScale(2.f, 4.f); },
                     [] { return ScaleBy::create(0.5f, 1.5f, 0.5f); },
                     [](Node* n) {
                         // The factors apply to the starting scale, so (2, 4) goes to (2 x 1.5, 4
                         // x 0.5) = (3, 2), and halfway lies at (2.5, 3).
                         EXPECT_NEAR(n->getScaleX(), 2.5f, 1e-5f);
                         EXPECT_NEAR(n->getScaleY(), 3.f, 1e-5f);
                     },
                     [](Node* n) {
                         EXPECT_FLOAT_EQ(n->getScaleX(), 3.f);
                         EXPECT_FLOAT_EQ(n->getScaleY(), 2.f);
                     }},
        EndStateCase{"ScaleByReverse", 0.5f, [](Node* n) { n->setScale(2.2f); },
                     [] { return ScaleBy::create(0.5f, 1.1f, 1.1f)->reverse(); }, nullptr,
                     [](Node* n) { EXPECT_NEAR(n->getScale(), 2.f, 1e-5f); }},
        EndStateCase{"RotateBy", 0.9f, [](Node* n) { n->setRotation(10.f); },
                     [] { return RotateBy::create(0.9f, 180.f); }, nullptr,
                     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 190.f); }},
        EndStateCase{"RotateByReverse", 0.5f, nullptr, [] { return RotateBy::create(0.5f, 90.f)->reverse(); },
                     [](Node* n) { EXPECT_NEAR(n->getRotation(), -45.f, 1e-4f); },
                     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -90.f); }},
        EndStateCase{"JumpToOwnPlace", 1.f, [](Node* n) { n->setPosition(400.f, 240.f); },
                     [] { return JumpTo::create(1.f, Vec2(400.f, 240.f), 50.f, 1); },
                     [](Node* n) {  // the top of the hop
                         EXPECT_NEAR(n->getPositionX(), 400.f, 1e-4f);
                         // The start and the target are the same place, so the whole change is the
                         // hop's height: 240 + 50.
                         EXPECT_NEAR(n->getPositionY(), 290.f, 1e-3f);
                     },
                     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(400.f, 240.f)); }},
        EndStateCase{"JumpToElsewhereTwice", 1.f, nullptr,
                     [] { return JumpTo::create(1.f, Vec2(100.f, 0.f), 20.f, 2); },
                     [](Node* n) {  // between the two hops: on the ground, halfway along
                         EXPECT_NEAR(n->getPositionX(), 50.f, 1e-3f);
                         EXPECT_NEAR(n->getPositionY(), 0.f, 1e-3f);
                     },
                     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100.f, 0.f)); }},
        EndStateCase{"FadeTo", 1.f, nullptr, [] { return FadeTo::create(1.f, 55); },
                     [](Node* n) { EXPECT_EQ(n->getOpacity(), 155); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 55); }},
        EndStateCase{"FadeOut", 1.5f, nullptr, [] { return FadeOut::create(1.5f); }, nullptr,
                     [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        EndStateCase{"FadeIn", 1.5f, [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1.5f); }, nullptr,
                     [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        EndStateCase{"DelayTime", 0.7f, [](Node* n) { n->setPosition(3.f, 4.f); },
                     [] { return DelayTime::create(0.7f); }, nullptr,
                     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3.f, 4.f)); }},
        EndStateCase{"BlinkBackToVisible", 1.f, nullptr, [] { return Blink::create(1.f, 2); }, nullptr,
                     [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        EndStateCase{"BlinkBackToHidden", 1.f, [](Node* n) { n->setVisible(false); },
                     [] { return Blink::create(1.f, 3); }, nullptr, [](Node* n) { EXPECT_FALSE(n->isVisible()); }}),
    [](const ::testing::TestParamInfo<EndStateCase>& test) { return std::string(test.param.name); });

TEST_F(CoreTest, BlinkTogglesTheGivenNumberOfTimes) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Blink::create(1.f, 2));
    // Counts the changes from visible to hidden and not the hidden frames, so a blink that stays
    // hidden for many frames counts once. The 64 frames of the loop make up the full second of the
    // action.
    int hides = 0;
    bool wasVisible = true;
    for (int i = 0; i < 64; ++i) {
        director()->drawFrame(kDt);
        if (wasVisible && !n->isVisible()) ++hides;
        wasVisible = n->isVisible();
    }
    EXPECT_EQ(hides, 2);
    EXPECT_TRUE(n->isVisible());

    // Stopped while hidden, it shows again.
    n->runAction(Blink::create(1.f, 2));
    director()->drawFrame(0.1f);
    // Without this the last check would prove nothing: the node has to be hidden at the moment its
    // action is stopped.
    ASSERT_FALSE(n->isVisible());
    n->stopAllActions();
    EXPECT_TRUE(n->isVisible());
}

TEST_F(CoreTest, SequenceStartsTheNextStepWithTheTimeLeftOver) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    // Holds the node's position at the moment the call step runs, which shows whether the moves
    // before it were complete by then.
    std::vector<Vec2> seenByCall;
    n->runAction(Sequence::create({MoveTo::create(0.5f, Vec2(100.f, 0.f)), MoveTo::create(0.5f, Vec2(100.f, 100.f)),
                                   CallFuncN::create([&](Node* t) { seenByCall.push_back(t->getPosition()); })}));
    director()->drawFrame(0.375f);
    // 0.375 s of a 0.5 s move is three quarters of the way.
    EXPECT_FLOAT_EQ(n->getPositionX(), 75.f);
    EXPECT_FLOAT_EQ(n->getPositionY(), 0.f);
    director()->drawFrame(0.375f);  // 0.25 s into the second move
    // The first move needs only 0.125 s of this frame, and the other 0.25 s goes to the second,
    // which gets halfway. If the rest of the frame were lost, y would still be 0.
    EXPECT_FLOAT_EQ(n->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(n->getPositionY(), 50.f);
    EXPECT_TRUE(seenByCall.empty());
    director()->drawFrame(0.25f);  // the second move ends exactly: the call runs in this frame
    ASSERT_EQ(seenByCall.size(), 1u);
    EXPECT_EQ(seenByCall[0], Vec2(100.f, 100.f));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreTest, RepeatForeverShowsNoDriftAfterAThousandCycles) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    int cycles = 0;
    n->runAction(RepeatForever::create(
        Sequence::create({MoveTo::create(0.3f, Vec2(30.f, 0.f)), MoveTo::create(0.2f, Vec2(0.f, 0.f)),
                          CallFunc::create([&] { ++cycles; })})));

    // Unlike kDt this has no exact binary form, so the ends of moves and cycles do not fall
    // exactly on frames, and small errors have a chance to add up.
    const float dt = 1.f / 60.f;
    // Built from the same floats the moves are given. 0.3f is not quite the double 0.3, and the
    // difference would be multiplied by a thousand cycles.
    const double cycle = static_cast<double>(0.3f) + static_cast<double>(0.2f);
    // A double, because about 30000 steps are added up and a float sum would drift by itself.
    double clock = 0.0;
    // Run until just past 1000 cycles and a bit into the next one.
    while (clock < 1000.0 * cycle + 0.1) {
        director()->drawFrame(dt);
        clock += dt;
    }
    EXPECT_EQ(cycles, 1000);
    const double phase = std::fmod(clock, cycle);
    // The formula below holds only during the first move, where x climbs from 0 to 30. The loop
    // stops about 0.1 s into a cycle, well inside it.
    ASSERT_LT(phase, 0.3);
    // At a phase of 0.1 s this gives about 10. The move covers 100 units a second, so the
    // tolerance of 0.01 allows an error of 0.0001 s over the whole run.
    const double expectedX = 30.0 * phase / static_cast<double>(0.3f);
    // One frame moves it 1.67 units: any cycle that lost or gained time would show.
    EXPECT_NEAR(n->getPositionX(), expectedX, 0.01);
}

TEST_F(CoreTest, PulseOfScaleByAndItsReverseReturnsToTheStart) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    n->setScale(0.5f);
    auto* grow = ScaleBy::create(0.6f, 1.1f, 1.1f);
    n->runAction(RepeatForever::create(Sequence::create({grow, grow->reverse()})));
    // 0.6 s is 38.4 frames and is rounded to 38, just short of the top at 0.5 x 1.1 = 0.55; the
    // tolerance covers the missing part of a frame.
    frames(static_cast<int>(std::lround(0.6 * 64)), kDt);  // 38 frames ~ the top of the pulse
    EXPECT_NEAR(n->getScaleX(), 0.55f, 0.002f);
    // 50 pulses of 1.2 s are 3840 frames, less the 38 already drawn. A reverse that did not undo
    // the growth exactly would multiply its error with each pulse.
    frames(static_cast<int>(std::lround(1.2 * 64 * 50)) - 38, kDt);  // about 50 pulses
    EXPECT_NEAR(n->getScaleX(), 0.5f, 0.002f);
    EXPECT_NEAR(n->getScaleY(), 0.5f, 0.002f);
}

// A banner that runs pass after pass, each pass restarted from the call at its own end: the
// call stops every action of the node (the running sequence among them) and starts the next.
struct BannerLoop {
    // Not owned: the scene keeps the node alive. The call step holds a pointer to this struct, so
    // the struct has to stay in place for as long as frames are drawn.
    Node* banner = nullptr;
    float passSeconds = 1.f;
    int passes = 0;
    // Also called from inside the sequence it stops. Stopping comes first, since it would
    // otherwise take the new sequence away too, and the position is set before the new move, which
    // begins from where the node stands.
    void start() {
        banner->stopAllActions();
        banner->setPosition(800.f, 240.f);
        banner->runAction(
            Sequence::create({MoveTo::create(passSeconds, Vec2(-100.f, 240.f)), CallFuncN::create([this](Node*) {
                                  ++passes;
                                  start();
                              })}));
    }
};

// The scrolling banner restarts itself from its own end-of-pass call.
TEST_F(CoreTest, ActionRestartedFromItsOwnCallStepRuns) {
    Scene* scene = Scene::create();
    runScene(scene);
    BannerLoop loop;
    loop.banner = Node::create();
    scene->addChild(loop.banner);
    Node* banner = loop.banner;
    loop.start();
    // 8 x 0.125 s is exactly the 1 s of a pass, so no time is left over for the second one and the
    // banner stands at its start, 800.
    frames(8, 0.125f);  // the first pass ends exactly and restarts itself
    EXPECT_EQ(loop.passes, 1);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(banner->getPositionX(), 800.f);
    director()->drawFrame(0.125f);  // the new pass moves
    // A pass covers 900 units, from 800 to -100, in 1 s, so one frame brings it to 687.5.
    EXPECT_FLOAT_EQ(banner->getPositionX(), 800.f - 900.f * 0.125f);
    // 28 frames have been drawn since the start. Passes end at 1, 2 and 3 s, and the fourth is
    // halfway, at 350.
    frames(19, 0.125f);  // 3.5 s in all
    EXPECT_EQ(loop.passes, 3);
    EXPECT_FLOAT_EQ(banner->getPositionX(), 800.f - 900.f * 0.5f);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);
}

// A pass that ends inside a frame: the pass started from its call step gets the rest of that
// frame, so passes keep an even pace instead of waiting for the next frame each time.
TEST_F(CoreTest, ActionStartedFromACallStepGetsTheRestOfTheFrame) {
    Scene* scene = Scene::create();
    runScene(scene);
    BannerLoop loop;
    loop.banner = Node::create();
    // Not a multiple of the 0.125 s frame, so each of these passes ends inside a frame.
    loop.passSeconds = 0.3f;
    scene->addChild(loop.banner);
    Node* banner = loop.banner;
    loop.start();
    frames(8, 0.125f);  // 1.0 s: passes end at 0.3, 0.6 and 0.9 s
    // If each pass waited for the next frame, the first two would end in the frames at 0.375 and
    // 0.75 s, and only two would fit into the second.
    EXPECT_EQ(loop.passes, 3);
    // The fourth pass began at 0.9 s and has run for 0.1 s of its 0.3 s, a third of 900 units,
    // which puts it at 500.
    EXPECT_NEAR(banner->getPositionX(), 800.f - 900.f * (0.1f / 0.3f), 0.01f);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);
    // An action started from outside any action still waits for the next frame.
    Node* other = Node::create();
    scene->addChild(other);
    // Given between frames, so there is no rest of a frame to pass on: the node stays at 0 until
    // the next frame, which then counts in full.
    other->runAction(MoveTo::create(1.f, Vec2(100.f, 0.f)));
    EXPECT_FLOAT_EQ(other->getPositionX(), 0.f);
    director()->drawFrame(0.25f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 25.f);
}

TEST_F(CoreTest, RepeatForeverStoppedFromInsideItsCallStep) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // The call stops the very repeat that is running it and puts a move in its place. The repeat
    // must not start another cycle when the call returns.
    n->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] {
                                                             ++calls;
                                                             n->stopAllActions();
                                                             n->runAction(MoveTo::create(0.5f, Vec2(50.f, 0.f)));
                                                         })})));
    frames(2, 0.125f);
    EXPECT_EQ(calls, 1);
    // These 0.5 s let the move finish. A repeat still alive would reach its call again after 0.25
    // s, which would raise the count and restart the move.
    frames(4, 0.125f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreTest, CallStepThatRemovesItsNodeFreesItSafely) {
    Scene* scene = Scene::create();
    runScene(scene);
    bool gone = false;
    auto* n = coretest::Probe::create("n", &gone);
    scene->addChild(n);
    // The call step takes no time, so it runs in the first frame, while the sequence still has a
    // move to come for the node that has just been removed.
    n->runAction(Sequence::create(
        {CallFuncN::create([](Node* t) { t->removeFromParent(); }), MoveTo::create(1.f, Vec2(10.f, 10.f))}));
    director()->drawFrame(0.1f);
    // The Probe sets the flag in its destructor, so the node is already destroyed when the frame
    // returns, and n must not be used from here on.
    EXPECT_TRUE(gone);
    // Further frames would show up a remaining step that still acts on the destroyed node.
    frames(3, 0.1f);
}

// A node that keeps the picture name an animation gives it, like a sprite.
class FrameNode : public Node {
public:
    // Sets frame_ directly and not through the setter, so that shown lists only the names given
    // later. The node is autoreleased, and the scene it is added to keeps it.
    static FrameNode* create(const std::string& frame) {
        auto* n = new FrameNode();
        n->frame_ = frame;
        n->init();
        n->autorelease();
        return n;
    }
    void setDisplayFrameName(const std::string& f) override {
        frame_ = f;
        shown.push_back(f);
    }
    std::string getDisplayFrameName() const override { return frame_; }
    // One entry for each call of the setter, repeats included, so a picture set again without a
    // change would show.
    std::vector<std::string> shown;

private:
    std::string frame_;
};

// With restore the animation ends by putting back the name the node had before, which adds a
// fourth entry to the expected list.
struct AnimateCase {
    bool restore;
    std::vector<std::string> expectedShown;
    std::string expectedFinal;
};

class AnimateTest : public CoreTest, public ::testing::WithParamInterface<AnimateCase> {};

TEST_P(AnimateTest, FramesSwitchAtTheDelays) {
    const AnimateCase& c = GetParam();
    Scene* scene = Scene::create();
    runScene(scene);
    FrameNode* n = FrameNode::create("orig.png");
    scene->addChild(n);
    auto* anim = Animation::create({"f1.png", "f2.png", "f3.png"}, 0.25f, c.restore);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.75f);
    n->runAction(Animate::create(anim));
    std::vector<std::string> perFrame;
    for (int i = 0; i < 6; ++i) {  // 0.125 s frames
        director()->drawFrame(0.125f);
        perFrame.push_back(n->getDisplayFrameName());
    }
    const std::string last = c.restore ? "orig.png" : "f3.png";
    // Each picture lasts two frames, and a switch belongs to the frame that reaches it: at 0.25 s
    // f2 already shows, at 0.5 s f3. The sixth frame ends the animation at 0.75 s, so a restored
    // name shows there at once.
    EXPECT_EQ(perFrame, (std::vector<std::string>{"f1.png", "f2.png", "f2.png", "f3.png", "f3.png", last}));
    // Six frames give three or four calls: the name is set when the picture changes and not in
    // each frame.
    EXPECT_EQ(n->shown, c.expectedShown);
    EXPECT_EQ(n->getDisplayFrameName(), c.expectedFinal);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Restore, AnimateTest,
                         ::testing::Values(AnimateCase{true, {"f1.png", "f2.png", "f3.png", "orig.png"}, "orig.png"},
                                           AnimateCase{false, {"f1.png", "f2.png", "f3.png"}, "f3.png"}));

TEST_F(CoreTest, NullPartsAreRefusedOrSkipped) {
    // An action that wraps another cannot work without it, so create gives nullptr, whereas a
    // sequence below leaves out its null parts and keeps the rest.
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    auto* seq = Sequence::create({nullptr, MoveTo::create(0.25f, Vec2(8.f, 0.f)), nullptr});
    // Only the move counts towards the duration, and two frames of 0.125 s then bring it to its
    // end.
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.25f);
    n->runAction(seq);
    frames(2, 0.125f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 8.f);
    // A sequence with a part that cannot run backwards has no reverse.
    EXPECT_EQ(Sequence::create({MoveTo::create(1.f, Vec2())})->reverse(), nullptr);
    // Both parts can be reversed here, so the nullptr above comes from the MoveTo and not from
    // sequences in general.
    EXPECT_NE(Sequence::create({RotateBy::create(1.f, 5.f), DelayTime::create(1.f)})->reverse(), nullptr);
}

}  // namespace
