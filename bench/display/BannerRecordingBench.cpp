// Time to keep one pass of the scrolling banner as an animated picture: a banner of 50 Chinese
// characters at the middle font size and speed, plain and in dot-matrix with glow, at 800 x 480
// and 2400 x 1080 (the picture at most 480 high). Each run prints the pass's own duration, the
// time the recording took and their ratio (target: at most 3), the frames and the file's size.
// --smoke: one short banner at 800 x 480 only (the test suite's run).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>

#include "bench/BenchSupport.h"
#include "app/display/BannerEffects.h"
#include "app/display/BannerRecording.h"
#include "app/shell/GameSetting.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/node/Scene.h"

using namespace stage;

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const benchsupport::AppRun run("recording");
    if (!run.ok()) return 1;
    GameSetting::set(
        GameSetting::userInputContentStr,
        smoke ? "欢迎"
              : "欢迎使用文字滚动屏幕显示器中国人民生活工作学习快乐幸福健康平安发展前进春夏秋冬山水月星风云雨"
                "雪花草树");
    struct Run {
        float w, h;
        int dot, glow;
        const char* name;
    };
    const Run runs[] = {{800, 480, 0, 0, "800x480 plain"},
                        {800, 480, 1, 1, "800x480 dot-matrix+glow"},
                        {2400, 1080, 0, 0, "2400x1080 plain"},
                        {2400, 1080, 1, 1, "2400x1080 dot-matrix+glow"}};
    std::printf("recording one pass of a 50-character banner (target: at most 3 x the pass's duration)\n");
    for (const Run& r : runs) {
        if (smoke && &r != &runs[0]) break;
        GameSetting::set(BannerEffects::scrollingKeys().dotMatrix, r.dot);
        GameSetting::set(BannerEffects::scrollingKeys().glow, r.glow);
        benchsupport::AppRun::startDirector(Size(r.w, r.h));
        const std::string file = run.dir() + "/pass.webp";
        BannerRecording recording;
        std::string error;
        const auto t0 = std::chrono::steady_clock::now();
        bool ok = recording.begin(file, error);
        while (ok && !recording.framesDone()) ok = recording.step(BannerRecording::kFramesPerSecond, error);
        ok = ok && recording.finish(error);
        const double took = benchsupport::since(t0);
        if (!ok) {
            std::printf("  %-26s failed: %s\n", r.name, error.c_str());
            continue;
        }
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(file, ec);
        std::printf("  %-26s pass %6.1f s, recorded in %6.1f s = %4.2f x the pass; %d frames at %dx%d, %.1f MB\n",
                    r.name, recording.seconds(), took, took / recording.seconds(), recording.total(), recording.width(),
                    recording.height(), double(bytes) / 1e6);
        ReleasePool::instance().drain();
    }
    return 0;
}
