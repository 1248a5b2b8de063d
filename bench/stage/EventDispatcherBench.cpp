// Cost of the event dispatcher against the number of listeners on other nodes (10, 1,000 and
// 100,000 nodes of the running scene, each with a touch listener that does not claim):
//   add + remove: a listener added to one more node and removed again;
//   touch: a touch begun and ended on the topmost node, which claims it (the tree unchanged);
// each as the median time of one operation. The ratios to the 10-listener figures are printed at
// the end (they stay near 1 when the cost does not grow with the others' listeners).
#include <memory>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/BenchSupport.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/Engine.h"
#include "stage/input/EventDispatcher.h"
#include "stage/input/EventListener.h"
#include "stage/node/Scene.h"

using namespace stage;

namespace {

using benchsupport::median;
using benchsupport::since;

std::map<int, std::vector<double>> g_addRemove, g_touch;

EventListenerTouchOneByOne* listener(bool claims) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [claims](Touch*, Event*) { return claims; };
    l->onTouchEnded = [](Touch*, Event*) {};
    return l;
}

// A running scene with `others` nodes that listen without claiming, under one that claims.
Scene* sceneWith(int others, Node*& top) {
    Director* director = &Director::instance();
    Scene* scene = Scene::create();
    EventDispatcher* d = director->getEventDispatcher();
    for (int i = 0; i < others; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        d->addEventListenerWithSceneGraphPriority(listener(false), n);
    }
    top = Node::create();
    scene->addChild(top, 1);
    d->addEventListenerWithSceneGraphPriority(listener(true), top);
    director->replaceScene(scene);
    director->drawFrame(0.f);
    ReleasePool::instance().drain();
    return scene;
}

void BM_AddRemove(benchmark::State& state) {
    const int others = int(state.range(0));
    Node* top = nullptr;
    Scene* scene = sceneWith(others, top);
    EventDispatcher* d = Director::instance().getEventDispatcher();
    Node* extra = Node::create();
    scene->addChild(extra);
    auto& times = g_addRemove[others];
    for (auto _ : state) {
        EventListenerTouchOneByOne* l = listener(false);
        const auto t0 = std::chrono::steady_clock::now();
        d->addEventListenerWithSceneGraphPriority(l, extra);
        d->removeEventListener(l);
        times.push_back(since(t0));
        ReleasePool::instance().drain();
    }
    state.counters["median_us"] = median(times) * 1e6;
}

void BM_Touch(benchmark::State& state) {
    const int others = int(state.range(0));
    Node* top = nullptr;
    sceneWith(others, top);
    EventDispatcher* d = Director::instance().getEventDispatcher();
    d->touchBegan(1, Vec2(10, 10));  // the order is worked out once
    d->touchEnded(1, Vec2(10, 10));
    auto& times = g_touch[others];
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->touchBegan(1, Vec2(10, 10));
        d->touchEnded(1, Vec2(10, 10));
        times.push_back(since(t0));
    }
    state.counters["median_us"] = median(times) * 1e6;
}

BENCHMARK(BM_AddRemove)->Arg(10)->Arg(1000)->Arg(100000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Touch)->Arg(10)->Arg(1000)->Arg(100000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Engine> engine = Engine::create(EngineConfig{});
    Director* director = benchsupport::AppRun::startDirector(Size(800, 480));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double add10 = median(g_addRemove[10]), touch10 = median(g_touch[10]);
    std::printf("\nevent dispatcher, median of one operation (against 10 listeners on other nodes):\n");
    for (int n : {10, 1000, 100000}) {
        const double a = median(g_addRemove[n]), t = median(g_touch[n]);
        std::printf("  %6d others: add + remove %.3f us (%.2f x), touch began + ended %.3f us (%.2f x)\n", n, a * 1e6,
                    a / std::max(1e-12, add10), t * 1e6, t / std::max(1e-12, touch10));
    }
    director->reset();
    ReleasePool::instance().drain();
    return 0;
}
