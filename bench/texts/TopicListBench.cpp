// Cost of the saved-text list at 2400 x 1080 against the number of saved texts (10, 1,000 and
// 100,000 rows written straight into "user_record.db3"), headless:
//   open:   the list scene made, put on screen and its first frame drawn;
//   scroll: one frame of a drag over the list (the finger moves 24 pixels a frame), median;
//   leave:  another scene put in its place, the frame that drops the list, and the release pool;
//   peak:   the process's peak resident memory at the end of the run.
// Each length runs in a process of its own (the peak of one says nothing of the next), five
// times; the medians are printed with the targets: opening within 1.2 x and a scroll frame within
// 1.5 x the 10-row figures, leaving within 20 ms and the peak within 20 MB of the 10-row run, at
// every length. `--smoke` runs each length once with fewer frames (the test script's run).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "app/texts/Game610TopicListSence.h"
#include "app/texts/SqliteManager.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/input/EventDispatcher.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"

using namespace stage;

namespace {

using benchsupport::median;
using benchsupport::since;

constexpr float W = 2400.f, H = 1080.f;
constexpr float kFrame = 0.025f;

struct Figures {
    double open = 0, scroll = 0, leave = 0;  // seconds
    double peakMb = 0;
};

// Writes the rows in one statement, through the app's own database class (with the writable
// directory set to the run's folder).
bool seed(int rows) {
    SqliteManager db;
    if (!db.openOrCreateSqliteDatebase()) return false;
    db.createTable_topic_game610();  // there already when the open made the file
    db.searchData(
        "insert into t_topic_game610(d_content) with recursive n(i) as (select 1 union all select i + 1 "
        "from n where i < " +
        std::to_string(rows) +
        ") select 'saved text ' || i || case when i % 3 = 0 then ' 欢迎光临，今天打折' else '' end from n");
    int lastId = 0;
    const int count = db.countTable_topic_game610Below(0, rows + 1, lastId);
    db.closeDataBase();
    return count == rows;
}

// One run at one length, in this process.
bool measure(int rows, int scrollFrames, Figures& out) {
    const benchsupport::AppRun run("topiclist");
    if (!run.ok() || !seed(rows)) return false;
    Director* director = benchsupport::AppRun::startDirector(Size(W, H));
    auto renderer = Renderer::createHeadless(Size(W, H));
    const auto frame = [&] {
        director->drawFrame(kFrame);
        renderer->render(director->getRunningScene());
        ReleasePool::instance().drain();
    };
    frame();

    auto t0 = std::chrono::steady_clock::now();
    director->replaceScene(Game610TopicListSence::createScene(1));
    frame();
    out.open = since(t0);
    for (int i = 0; i < 8; ++i) frame();

    // Drags up over the list, finger down and up again every 20 frames, so that it keeps moving on
    // to rows further down.
    EventDispatcher* input = director->getEventDispatcher();
    const float x = 0.525f * W, top = 0.30f * H, bottom = 0.72f * H;
    std::vector<double> times;
    float y = bottom;
    input->touchBegan(0, Vec2(x, y));
    for (int i = 0; i < scrollFrames; ++i) {
        t0 = std::chrono::steady_clock::now();
        y -= 24.f;
        input->touchMoved(0, Vec2(x, y));
        frame();
        times.push_back(since(t0));
        if (y - 24.f < top) {
            input->touchEnded(0, Vec2(x, y));
            y = bottom;
            input->touchBegan(0, Vec2(x, y));
        }
    }
    input->touchEnded(0, Vec2(x, y));
    out.scroll = median(times);
    for (int i = 0; i < 8; ++i) frame();

    t0 = std::chrono::steady_clock::now();
    director->replaceScene(Scene::create());
    frame();
    out.leave = since(t0);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out.peakMb = double(usage.ru_maxrss) / 1024.0;
    return true;
}

// Runs measure() in a child process and reads its figures back through a pipe.
bool measureApart(int rows, int scrollFrames, Figures& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(pipeFds[0]);
        Figures f;
        const bool ok = measure(rows, scrollFrames, f);
        if (ok && write(pipeFds[1], &f, sizeof f) != ssize_t(sizeof f)) _exit(3);
        _exit(ok ? 0 : 2);
    }
    close(pipeFds[1]);
    Figures f;
    const bool read_ = read(pipeFds[0], &f, sizeof f) == ssize_t(sizeof f);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    out = f;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int runs = smoke ? 1 : 5, scrollFrames = smoke ? 40 : 200;
    const int lengths[] = {10, 1000, 100000};
    Figures med[3];
    for (int l = 0; l < 3; ++l) {
        std::vector<double> open, scroll, leave, peak;
        for (int r = 0; r < runs; ++r) {
            Figures f;
            if (!measureApart(lengths[l], scrollFrames, f)) {
                std::fprintf(stderr, "the run with %d rows failed\n", lengths[l]);
                return 1;
            }
            open.push_back(f.open);
            scroll.push_back(f.scroll);
            leave.push_back(f.leave);
            peak.push_back(f.peakMb);
        }
        med[l] = Figures{median(open), median(scroll), median(leave), median(peak)};
    }
    std::printf("saved-text list at %.0f x %.0f, median of %d run%s:\n", W, H, runs, runs == 1 ? "" : "s");
    std::printf("  %8s  %10s  %12s  %10s  %9s\n", "rows", "open ms", "scroll ms", "leave ms", "peak MB");
    for (int l = 0; l < 3; ++l)
        std::printf("  %8d  %10.2f  %12.3f  %10.2f  %9.1f\n", lengths[l], med[l].open * 1e3, med[l].scroll * 1e3,
                    med[l].leave * 1e3, med[l].peakMb);
    std::printf("against the 10-row run (targets: open <= 1.2 x, scroll <= 1.5 x, leave <= 20 ms, peak <= +20 MB):\n");
    for (int l = 1; l < 3; ++l) {
        const double open = med[l].open / std::max(1e-9, med[0].open);
        const double scroll = med[l].scroll / std::max(1e-9, med[0].scroll);
        const double peak = med[l].peakMb - med[0].peakMb;
        const bool met = open <= 1.2 && scroll <= 1.5 && med[l].leave <= 0.020 && peak <= 20.0;
        std::printf("  %8d  open %.2f x, scroll %.2f x, leave %.2f ms, peak %+.1f MB: %s\n", lengths[l], open, scroll,
                    med[l].leave * 1e3, peak, met ? "met" : "MISSED");
    }
    return 0;
}
