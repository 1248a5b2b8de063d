/*
 * Draws one pass of the scrolling text off screen and encodes it as an animated WebP. begin()
 * builds a separate screen, a headless renderer and an encoder, and fixes the picture size and
 * frame count. step() then poses that screen at each frame's time, reads the pixels, shrinks them
 * if needed and hands them to the encoder. finish() closes the last frame and writes the file, and
 * refuses until every frame is in. All state sits in one Work object, so a begin() that succeeded
 * must come first.
 */
#include "app/display/BannerRecording.h"

#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/display/Game610GameSence.h"
#include "stage/base/RefPtr.h"
#include "stage/director/Director.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/render/Renderer.h"

namespace {

constexpr float kQuality = 80.f;

// Area-average of an RGBA picture down to w x h (rows top to bottom), a smaller size.
void shrink(const std::vector<uint8_t>& in, int inW, int inH, std::vector<uint8_t>& out, int w, int h) {
    // The caller passes the same buffer for every frame, so after the first one this allocates
    // nothing.
    out.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Going from 1080 rows to 480, row 0 averages source rows 0 and 1, and row 3 averages rows
        // 6, 7 and 8: blocks differ by a row but leave no gap and don't overlap. The max keeps at
        // least one row in each block, so n is never 0.
        const int y0 = y * inH / h, y1 = std::max(y0 + 1, (y + 1) * inH / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * inW / w, x1 = std::max(x0 + 1, (x + 1) * inW / w);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = &in[(static_cast<size_t>(sy) * inW + x0) * 4];
                for (int sx = x0; sx < x1; ++sx, p += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            uint8_t* d = &out[(static_cast<size_t>(y) * w + x) * 4];
            // Adding half of n rounds to the nearest value: a sum of 1019 over 4 pixels gives 255,
            // not 254. The result can't pass 255.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

// Writes all of data to the file, checking every step; false leaves nothing there.
bool writeWhole(const std::string& file, const uint8_t* data, size_t size, std::string& error) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot create " + file + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    // The bytes are pushed to the disk before the caller renames the file, so the final name
    // doesn't come to stand for data still in memory.
    ok = ::fsync(fileno(f)) == 0 && ok;
    if (!ok) error = "cannot write " + file + ": " + std::strerror(errno);
    // The stream is closed even after a failure, but its own error is reported only if nothing
    // failed earlier, so the first reason is kept.
    if (std::fclose(f) != 0 && ok) {
        error = "cannot write " + file + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(file.c_str());
    return ok;
}

}  // namespace

// Members are destroyed in reverse order after the destructor body: the encoder goes first, then
// the renderer, then the screen it drew.
struct BannerRecording::Work {
    std::string path;
    stage::RefPtr<Game610GameSence> screen;
    std::unique_ptr<stage::Renderer> renderer;
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config;
    int screenW = 0, screenH = 0, w = 0, h = 0;
    int frame = 0, frames = 0;
    double seconds = 0;
    std::vector<uint8_t> small;

    ~Work() {
        if (encoder != nullptr) WebPAnimEncoderDelete(encoder);
    }
};

// Defined here, where Work is complete, because the unique_ptr needs its full type to delete it.
BannerRecording::BannerRecording() = default;
BannerRecording::~BannerRecording() = default;

bool BannerRecording::begin(const std::string& path, std::string& error) {
    // Drops any earlier recording. If a later check fails, work_ stays but its encoder is null,
    // which is what step() and finish() test.
    work_ = std::make_unique<Work>();
    Work& k = *work_;
    k.path = path;
    k.screen = stage::RefPtr<Game610GameSence>(Game610GameSence::create());
    if (!k.screen) {
        error = "cannot build the scrolling text screen";
        return false;
    }
    const stage::Size win = stage::Director::instance().getWinSize();
    k.screenW = static_cast<int>(std::lround(win.width));
    k.screenH = static_cast<int>(std::lround(win.height));
    k.renderer = stage::Renderer::createHeadless(win);
    if (!k.renderer || k.screenW <= 0 || k.screenH <= 0) {
        error = "cannot make a picture of the screen's size";
        return false;
    }
    k.h = std::min(k.screenH, kMaxHeight);
    // Keeps the window's proportions: 1920 x 1080 becomes 853 x 480. A window no higher than
    // kMaxHeight keeps its exact size, so step() can skip shrinking.
    k.w = std::max(1, static_cast<int>(std::lround(double(k.screenW) * k.h / k.screenH)));
    // Hides the panel and lays out a stopped pass, so that the duration read next belongs to the
    // pass that gets drawn.
    k.screen->showPassAt(0.0);
    k.seconds = k.screen->currentPass().duration;
    // A pass of 4.01 s needs 101 frames. The small subtraction stops a rounding error from turning
    // an exact 100 into 101, and a pass of no length still gets one frame.
    k.frames = std::max(1, static_cast<int>(std::ceil(k.seconds * kFramesPerSecond - 1e-6)));

    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&k.config)) {
        error = "the WebP encoder does not start";
        return false;
    }
    options.anim_params.loop_count = 0;  // for ever, as on the screen
    k.config.quality = kQuality;
    k.config.method = 1;
    k.encoder = WebPAnimEncoderNew(k.w, k.h, &options);
    if (k.encoder == nullptr) {
        error = "the WebP encoder does not start";
        return false;
    }
    return true;
}

bool BannerRecording::step(int count, std::string& error) {
    if (!work_ || work_->encoder == nullptr) {
        error = "no recording";
        return false;
    }
    Work& k = *work_;
    // The frame number moves on only after a frame was added, so it counts finished frames and the
    // next call carries on from there.
    for (int n = 0; n < count && k.frame < k.frames; ++n, ++k.frame) {
        // Taken from the frame number, not summed up, so no error builds up: frame 30 is at 1.2 s.
        const double t = double(k.frame) / kFramesPerSecond;
        k.screen->showPassAt(t);
        k.renderer->render(k.screen.get());
        const std::vector<uint8_t> pixels = k.renderer->readPixels();
        // A screen no higher than the picture is encoded as it is; a larger one is shrunk first.
        const bool asShown = k.w == k.screenW && k.h == k.screenH;
        if (!asShown) shrink(pixels, k.screenW, k.screenH, k.small, k.w, k.h);
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) {
            error = "the WebP encoder does not start";
            return false;
        }
        picture.width = k.w;
        picture.height = k.h;
        picture.use_argb = 1;
        const bool imported = WebPPictureImportRGBA(&picture, asShown ? pixels.data() : k.small.data(), k.w * 4) != 0;
        const bool added = imported && WebPAnimEncoderAdd(k.encoder, &picture,
                                                          static_cast<int>(std::lround(t * 1000.0)), &k.config) != 0;
        // Freed before the result is looked at, so the failing path doesn't leak the picture.
        WebPPictureFree(&picture);
        if (!added) {
            error = std::string("cannot encode frame ") + std::to_string(k.frame + 1) + ": " +
                    WebPAnimEncoderGetError(k.encoder);
            return false;
        }
    }
    return true;
}

// False before begin().
bool BannerRecording::framesDone() const { return work_ && work_->frame >= work_->frames; }
int BannerRecording::done() const { return work_ ? work_->frame : 0; }
int BannerRecording::total() const { return work_ ? work_->frames : 0; }
int BannerRecording::width() const { return work_ ? work_->w : 0; }
int BannerRecording::height() const { return work_ ? work_->h : 0; }
double BannerRecording::seconds() const { return work_ ? work_->seconds : 0.0; }

bool BannerRecording::finish(std::string& error) {
    // A begin() that failed early leaves 0 of 0 frames, which framesDone() counts as done; the
    // encoder test catches that case.
    if (!framesDone() || work_->encoder == nullptr) {
        error = "the recording is not complete";
        return false;
    }
    Work& k = *work_;
    // The last frame lasts until the pass ends.
    const int end = std::max(static_cast<int>(std::lround(k.seconds * 1000.0)),
                             static_cast<int>(std::lround(double(k.frames - 1) * 1000.0 / kFramesPerSecond)) + 1);
    WebPData data;
    WebPDataInit(&data);
    // The null frame only carries the end time. For 4.01 s the last frame starts at 4000 ms and
    // ends at 4010; for a pass of no length the end is 1 ms, still after the start at 0.
    if (!WebPAnimEncoderAdd(k.encoder, nullptr, end, nullptr) || !WebPAnimEncoderAssemble(k.encoder, &data)) {
        error = std::string("cannot encode the picture: ") + WebPAnimEncoderGetError(k.encoder);
        WebPDataClear(&data);
        return false;
    }
    // Under a name of its own beside the file, then into place whole.
    const std::string temporary = k.path + ".part";
    bool ok = writeWhole(temporary, data.bytes, data.size, error);
    WebPDataClear(&data);
    // The temporary file is in the same folder, so the rename replaces an older file of that name
    // in one step.
    if (ok && std::rename(temporary.c_str(), k.path.c_str()) != 0) {
        error = "cannot write " + k.path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        ok = false;
    }
    return ok;
}

bool BannerRecording::record(const std::string& path, const std::function<void(int, int)>& progress,
                             std::string& error) {
    BannerRecording recording;
    if (!recording.begin(path, error)) return false;
    while (!recording.framesDone()) {
        // One second of the pass per batch: 101 frames report progress at 25, 50, 75, 100 and 101.
        if (!recording.step(kFramesPerSecond, error)) return false;
        if (progress) progress(recording.done(), recording.total());
    }
    return recording.finish(error);
}

std::string BannerRecording::exportsFolder() {
    const std::string dir = stage::FileUtils::instance().getWritablePath() + "exports/";
    std::error_code ec;
    // The error is not raised here: if the folder can't be made, finish() fails when it creates
    // the file and gives the reason.
    std::filesystem::create_directories(dir, ec);
    return dir;
}
