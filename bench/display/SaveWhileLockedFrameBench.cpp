// Frames of the scrolling text screen while a save waits for the saved-text database that another
// connection holds with an exclusive lock: the real screen at 800 x 480, each frame the director's
// step plus drawing it headless, from the press of save until the notice that it could not be
// saved (the 2 s of tries), the handling of the press counted with the frame after it. Prints the
// longest and the median of those frames (target: no frame later than 0.1 s), how many there
// were, and the median of the frames before the press.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "app/display/Game610GameSence.h"
#include "app/shell/SceneFrame.h"
#include "app/texts/SqliteManager.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/input/EventDispatcher.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"

using namespace stage;
using benchsupport::median;

namespace {

constexpr float W = 800.f, H = 480.f;
constexpr float kFrame = 0.025f;

bool noticeShown(Node* node) {
    if (node->getName() == SceneFrame::kNoticeName) return true;
    for (Node* child : node->getChildren())
        if (noticeShown(child)) return true;
    return false;
}

}  // namespace

int main() {
    const benchsupport::AppRun run("savelock");
    if (!run.ok()) return 1;
    Director* director = &Director::instance();
    director->reset();
    director->setView(View::createWithFrameSize("bench", Size(W, H)));

    Scene* scene = Game610GameSence::createScene();
    if (scene == nullptr) return 1;
    scene->retain();
    director->runWithScene(scene);
    director->drawFrame(0.f);
    auto renderer = Renderer::createHeadless(Size(W, H));
    auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        director->drawFrame(kFrame);
        renderer->render(scene);
        const double t = benchsupport::since(t0);
        ReleasePool::instance().drain();
        return t;
    };
    std::vector<double> before, during;
    for (int i = 0; i < 80; ++i) before.push_back(frame());

    // Another connection keeps everyone else from reading the file (a transaction of its own
    // that it leaves open).
    SqliteManager holder;
    if (!holder.openOrCreateSqliteDatebase() ||
        (holder.searchData("begin exclusive"), holder.getLastSearchCode()) != 0) {
        std::fprintf(stderr, "the lock could not be taken\n");
        return 1;
    }
    // A tap on save (its place on the panel), as the hosts deliver one.
    const Vec2 save(0.77f * W, (1.f - 0.20f) * H);
    director->getEventDispatcher()->touchBegan(1, save);
    during.push_back(frame());
    // The press acts on the finger's lift, between two frames: that wait counts with the frame
    // after it.
    const auto lift = std::chrono::steady_clock::now();
    director->getEventDispatcher()->touchEnded(1, save);
    const double handled = benchsupport::since(lift);
    during.push_back(handled + frame());
    while (!noticeShown(scene) && during.size() < 400) during.push_back(frame());
    const bool shown = noticeShown(scene);
    holder.searchData("rollback");
    holder.closeDataBase();

    std::printf("scrolling text screen 800x480, frames before the press: median %.2f ms\n", median(before) * 1e3);
    std::printf(
        "save while another connection holds the database (target: no frame later than 100 ms):\n"
        "  %zu frames until the notice%s, longest %.2f ms, median %.2f ms\n",
        during.size(), shown ? "" : " (never shown)", *std::max_element(during.begin(), during.end()) * 1e3,
        median(during) * 1e3);

    scene->release();
    return shown ? 0 : 1;
}
