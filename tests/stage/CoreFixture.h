#pragma once
// Shared set-up for the engine core tests: a clean director with an 800 x 480 view, and helpers
// that run frames and record what gets drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"
#include "stage/render/Canvas.h"
#include "tests/support/TestEngine.h"

namespace coretest {

// A node that reports its destruction and, when drawn, its name.
class Probe : public stage::Node {
public:
    static Probe* create(const std::string& name, bool* destroyed = nullptr,
                         std::vector<std::string>* drawLog = nullptr) {
        auto* p = new Probe();
        p->setName(name);
        p->destroyed_ = destroyed;
        p->drawLog_ = drawLog;
        if (destroyed) *destroyed = false;
        p->init();
        p->autorelease();
        return p;
    }
    void draw(stage::Canvas&, const stage::AffineTransform&, float opacity) override {
        lastOpacity = opacity;
        if (drawLog_) drawLog_->push_back(getName());
    }
    float lastOpacity = -1.f;

protected:
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
    std::vector<std::string>* drawLog_ = nullptr;
};

// A scene that reports its destruction.
class ProbeScene : public stage::Scene {
public:
    static ProbeScene* create(bool* destroyed = nullptr) {
        auto* s = new ProbeScene();
        s->destroyed_ = destroyed;
        if (destroyed) *destroyed = false;
        s->init();
        s->autorelease();
        return s;
    }

protected:
    ~ProbeScene() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};

struct FilledRect {
    stage::AffineTransform world;
    stage::Rect rect;
    stage::Color4B color;
};

class RecordingQueue : public stage::Canvas {
public:
    void fillRect(const stage::AffineTransform& world, const stage::Rect& rect, const stage::Color4B& color) override {
        rects.push_back({world, rect, color});
    }
    std::vector<FilledRect> rects;
};

class CoreTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

    void SetUp() override {
        director()->reset();
        director()->setView(stage::View::createWithFrameSize("core-test", stage::Size(800.f, 480.f)));
    }
    void TearDown() override { director()->reset(); }

    static stage::Director* director() { return &stage::Director::instance(); }

    // Makes `scene` the running scene (it takes effect in the first frame).
    void runScene(stage::Scene* scene, float dt = 0.f) {
        director()->runWithScene(scene);
        director()->drawFrame(dt);
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) director()->drawFrame(dt);
    }
};

}  // namespace coretest
