// Sprites drawn headless: place, scale, rotation, anchor, tint, opacity, z-order, visibility.
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/node/Sprite.h"
#include "stage/render/Texture2D.h"

using namespace stage;
using stagetest::near;

namespace {

// Adds a 40 x 20 opaque red picture to the drawing fixture. Its unequal sides make a quarter turn
// visible.
class SpriteDrawTest : public stagetest::StageTest {
protected:
    // Returns the path of the picture. Repeated calls use the same name, so their results compare
    // equal.
    std::string red() { return pictures_.solid("red.png", 40, 20, {255, 0, 0, 255}); }
};

struct PlaceCase {
    // Used only for the failure trace, so unlike a gtest parameter name it may contain spaces.
    const char* name;
    Vec2 position;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    std::vector<Vec2> inside;   // scene points that must be red
    std::vector<Vec2> outside;  // scene points that must stay the clear colour
};

TEST_F(SpriteDrawTest, PlacementFollowsPositionAnchorScaleAndRotation) {
    // The points near an edge lie 1 unit inside or 2 units outside it, which keeps the checks off
    // the edge pixels themselves. In the last case the unturned picture covers x 60..100, y
    // 80..100, and half a turn about (100, 100) takes it to x 100..140, y 100..120.
    const std::vector<PlaceCase> cases = {
        // 40 x 20 centred on (100, 100): x 80..120, y 90..110.
        {"centred",
         {100, 100},
         {0.5f, 0.5f},
         1,
         1,
         0,
         {{81, 91}, {119, 109}, {100, 100}},
         {{78, 100}, {122, 100}, {100, 88}, {100, 112}}},
        // Scaled 2 x 3: x 60..140, y 70..130.
        {"scaled",
         {100, 100},
         {0.5f, 0.5f},
         2,
         3,
         0,
         {{61, 71}, {139, 129}},
         {{58, 100}, {142, 100}, {100, 68}, {100, 132}}},
        // Anchored at its bottom left corner: x 100..140, y 100..120.
        {"anchored",
         {100, 100},
         {0.f, 0.f},
         1,
         1,
         0,
         {{101, 101}, {139, 119}},
         {{98, 110}, {120, 98}, {142, 110}, {120, 122}}},
        // Turned 90 degrees about its centre: 20 wide, 40 tall.
        {"rotated",
         {100, 100},
         {0.5f, 0.5f},
         1,
         1,
         90,
         {{91, 81}, {109, 119}, {100, 100}},
         {{88, 100}, {112, 100}, {100, 78}, {100, 122}}},
        // Anchored top right and turned 180 degrees: the picture hangs to the upper right.
        {"anchored rotated",
         {100, 100},
         {1.f, 1.f},
         1,
         1,
         180,
         {{101, 101}, {139, 119}},
         {{98, 110}, {142, 110}, {120, 98}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so the sprite of the previous case has to go before the next
        // is drawn.
        scene_->removeAllChildren();
        Sprite* s = Sprite::create(red());
        ASSERT_NE(s, nullptr);
        s->setPosition(c.position);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        scene_->addChild(s);
        draw();
        for (const Vec2& p : c.inside)
            EXPECT_TRUE(near(at(p.x, p.y), 255, 0, 0)) << p.x << "," << p.y << " " << at(p.x, p.y);
        for (const Vec2& p : c.outside)
            EXPECT_TRUE(near(at(p.x, p.y), 0, 0, 0)) << p.x << "," << p.y << " " << at(p.x, p.y);
    }
}

TEST_F(SpriteDrawTest, ContentSizeIsThePictureAndMissingFilesDrawNothing) {
    Sprite* s = Sprite::create(red());
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(s->getFileName(), red());
    Sprite* missing = Sprite::create(pictures_.file("nope.png"));
    // A file that can't be loaded still gives a sprite, only with an empty size, so callers get a
    // node they can place and add.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    missing->setPosition(50, 50);
    scene_->addChild(missing);
    draw();
    EXPECT_TRUE(near(at(50, 50), 0, 0, 0));
    // Frame animation swaps the picture by file name.
    s->setDisplayFrameName(pictures_.solid("big.png", 60, 70, {0, 255, 0, 255}));
    // The content size follows the new picture, which also moves the point that the anchor refers
    // to.
    EXPECT_EQ(s->getContentSize(), Size(60, 70));
    EXPECT_EQ(s->getDisplayFrameName(), pictures_.file("big.png"));
    ValueFields fields;
    // Reports the picture now shown and not the one the sprite was created with.
    s->describe(fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].first, "picture");
    EXPECT_EQ(fields[0].second.asString(), pictures_.file("big.png"));
}

TEST_F(SpriteDrawTest, ColourAndOpacityTintThePictureAndOpacityCascades) {
    renderer_->setClearColor(Color4B(0, 0, 255, 255));
    std::string white = pictures_.solid("white.png", 20, 20, {255, 255, 255, 255});
    // An opaque picture, tinted in each channel alone too: a tint that leaves a channel at 255
    // still tints the others.
    const std::vector<Color3B> tints = {{255, 128, 0}, {255, 255, 100}, {255, 90, 255}, {70, 255, 255}};
    for (size_t i = 0; i < tints.size(); ++i) {
        Sprite* tinted = Sprite::create(white);
        tinted->setPosition(50, 100 + 40 * float(i));
        tinted->setColor(tints[i]);
        scene_->addChild(tinted);
    }
    Sprite* faded = Sprite::create(white);
    faded->setPosition(100, 50);
    faded->setOpacity(128);  // half white over blue
    scene_->addChild(faded);
    Node* parent = Node::create();
    parent->setOpacity(128);
    scene_->addChild(parent);
    Sprite* child = Sprite::create(white);
    child->setPosition(150, 50);
    child->setOpacity(128);  // a quarter white over blue
    parent->addChild(child);
    draw();
    for (size_t i = 0; i < tints.size(); ++i) {
        const float y = 100 + 40 * float(i);
        EXPECT_TRUE(near(at(50, y), tints[i].r, tints[i].g, tints[i].b)) << i << ": " << at(50, y);
    }
    EXPECT_TRUE(near(at(100, 50), 128, 128, 255)) << at(100, 50);
    EXPECT_TRUE(near(at(150, 50), 64, 64, 255, 4)) << at(150, 50);
}

TEST_F(SpriteDrawTest, TranslucentPicturesBlendAndOpaqueOnesCover) {
    renderer_->setClearColor(Color4B(0, 0, 0, 255));
    std::string half = pictures_.solid("half.png", 20, 20, {255, 255, 255, 128});
    Sprite* s = Sprite::create(half);
    // Opacity is a property of the pixels: alpha 128 makes this texture translucent, while the red
    // picture with alpha 255 counts as opaque.
    EXPECT_FALSE(s->getTexture()->isOpaque());
    EXPECT_TRUE(Sprite::create(red())->getTexture()->isOpaque());
    s->setPosition(50, 50);
    scene_->addChild(s);
    draw();
    // White at alpha 128 over black. Applying the alpha twice would give about 64 instead.
    EXPECT_TRUE(near(at(50, 50), 128, 128, 128)) << at(50, 50);
}

// The areas overlap on purpose: a covers x 80..120, y 90..110; b covers x 90..130, y 80..120; c
// covers x 110..150, y 80..120. The check points pick spots where a wrong order shows a different
// colour.
TEST_F(SpriteDrawTest, ZOrderAndArrivalDecideWhatIsOnTop) {
    std::string blue = pictures_.solid("blue.png", 40, 40, {0, 0, 255, 255});
    std::string green = pictures_.solid("green.png", 40, 40, {0, 255, 0, 255});
    Sprite* a = Sprite::create(red());
    a->setPosition(100, 100);
    scene_->addChild(a, 1);  // added first, drawn last
    Sprite* b = Sprite::create(blue);
    b->setPosition(110, 100);
    scene_->addChild(b, 0);
    Sprite* c = Sprite::create(green);
    c->setPosition(130, 100);
    scene_->addChild(c, 0);  // same z as b, later: above b
    // A child with a negative z-order is drawn before (under) its parent.
    Sprite* under = Sprite::create(green);
    // Given in a's own space, whose origin is a's bottom left corner at (80, 90). The child's
    // centre is therefore at (100, 100) in the scene, and it covers x 80..120, y 80..120.
    under->setPosition(20, 10);
    a->addChild(under, -1);
    draw();
    EXPECT_TRUE(near(at(105, 100), 255, 0, 0)) << at(105, 100);  // a over b
    EXPECT_TRUE(near(at(125, 100), 0, 255, 0)) << at(125, 100);  // c over b
    EXPECT_TRUE(near(at(95, 92), 255, 0, 0)) << at(95, 92);      // a over its own child
    // b covers this point too, yet green must win: a negative z puts the child under a only, and
    // it is still drawn in a's turn, after b.
    EXPECT_TRUE(near(at(100, 85), 0, 255, 0)) << at(100, 85);    // the child where a is not
}

TEST_F(SpriteDrawTest, HiddenNodesAndTheirChildrenAreNotDrawn) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    Sprite* s = Sprite::create(red());
    s->setPosition(100, 100);
    parent->addChild(s);
    // The flag is set on the parent alone. The sprite keeps its own visibility, so showing the
    // parent again is enough to bring it back.
    parent->setVisible(false);
    draw();
    EXPECT_TRUE(near(at(100, 100), 0, 0, 0));
    parent->setVisible(true);
    draw();
    EXPECT_TRUE(near(at(100, 100), 255, 0, 0));
}

TEST_F(SpriteDrawTest, ScreenshotIsThePngOfTheFrame) {
    Sprite* s = Sprite::create(red());
    s->setPosition(100, 100);
    scene_->addChild(s);
    draw();
    std::string shot = pictures_.file("shot.png");
    ASSERT_TRUE(renderer_->saveScreenshot(shot));
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(decodeImageFile(shot, w, h, px));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    // The image starts with its top row while the scene's y points up, so scene y 100 is row 300 -
    // 100 = 200. At four bytes per pixel the index is (200 x 400 + 100) x 4 = 320400.
    size_t i = (size_t(300 - 100) * 400 + 100) * 4;
    EXPECT_EQ(px[i], 255);
    EXPECT_EQ(px[i + 1], 0);
    EXPECT_EQ(px[i + 3], 255);
    // readPixels must use the same row order and channel layout as the decoded PNG for this to
    // hold.
    EXPECT_EQ(renderer_->readPixels(), std::vector<uint8_t>(px.begin(), px.end()));
    // The directory doesn't exist, and the failure has to come back as false.
    EXPECT_FALSE(renderer_->saveScreenshot(pictures_.dir() + "/missing/dir/shot.png"));
}

}  // namespace

namespace {

// A node that clips what it holds to its box, as a list view does, and counts the visits of its
// subtree for drawing.
class ClipBox : public Node {
public:
    static ClipBox* create() { return initAndAutorelease(new ClipBox()); }
    bool clipsChildren() const override { return true; }
    void visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override {
        ++visits;
        const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
        queue.pushClip(world, Rect(0, 0, contentSize_.width, contentSize_.height));
        Node::visit(queue, parentWorld, parentOpacity);
        queue.popClip();
    }
    int visits = 0;
};

}  // namespace

// A clipping node wholly outside the window is not visited for drawing (what it holds could not
// show); one that reaches into the window is, and draws there. A node that does not clip is always
// visited: its children may reach into the window.
TEST_F(SpriteDrawTest, ClippingNodesOutsideTheWindowAreNotVisited) {
    ClipBox* box = ClipBox::create();
    box->setContentSize(Size(40, 20));
    Sprite* inside = Sprite::create(red());
    inside->setAnchorPoint(Vec2(0, 0));
    box->addChild(inside);
    scene_->addChild(box);
    struct Case {
        Vec2 position;
        bool visited;
    };
    // The window is 400 x 300.
    for (const Case& c : {Case{{100, 100}, true}, Case{{-39, 100}, true}, Case{{-40, 100}, false},
                          Case{{500, 100}, false}, Case{{100, 299}, true}, Case{{100, -2000}, false}}) {
        box->setPosition(c.position);
        box->visits = 0;
        draw();
        EXPECT_EQ(box->visits, c.visited ? 1 : 0) << c.position.x << ", " << c.position.y;
    }
    box->setPosition(Vec2(100, 100));
    draw();
    EXPECT_TRUE(near(at(110, 110), 255, 0, 0)) << at(110, 110);
    // Under a plain node far outside the window whose child brings it back in.
    Node* far = Node::create();
    far->setPosition(Vec2(-5000, 0));
    box->retain();
    box->removeFromParentAndCleanup(false);
    far->addChild(box);
    box->release();
    box->setPosition(Vec2(5100, 100));
    scene_->addChild(far);
    box->visits = 0;
    draw();
    EXPECT_EQ(box->visits, 1);
    EXPECT_TRUE(near(at(110, 110), 255, 0, 0)) << at(110, 110);
}
