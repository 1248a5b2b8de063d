#include "host/common/HeadlessRunner.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/common/Json.h"
#include "host/common/NodeTree.h"
#include "host/common/Utf8.h"
#include "stage/director/Director.h"
#include "stage/input/Touch.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/render/Renderer.h"

namespace host {

namespace {

// Longest a frame waits for background work to answer (an unreachable host takes up to the
// HTTP client's time-outs).
constexpr double kSettleSeconds = 45.0;
// Every scripted touch carries this one id, so a script plays a single finger.
constexpr int kTouchId = 0;

}  // namespace

HeadlessRunner::HeadlessRunner(HostOptions options) : options_(std::move(options)) { options_.headless = true; }

// After a completed run this finds nothing left to do. Otherwise it drops the draw callback, which
// uses renderer_, before the members are destroyed.
HeadlessRunner::~HeadlessRunner() { host_.shutdown(); }

int HeadlessRunner::run(const AppFactory& entry, std::ostream& err) {
    if (options_.scriptFile.empty()) {
        std::istringstream none;
        return run(entry, none, err);
    }
    if (options_.scriptFile == "-") return run(entry, std::cin, err);
    struct stat st;
    if (::stat(options_.scriptFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        err << "tavrel: cannot read the script " << quoteForMessage(options_.scriptFile) << ": it is a directory\n";
        return 2;
    }
    std::ifstream file(options_.scriptFile, std::ios::binary);
    if (!file) {
        err << "tavrel: cannot read the script " << quoteForMessage(options_.scriptFile) << ": " << std::strerror(errno)
            << "\n";
        return 2;
    }
    return run(entry, file, err);
}

int HeadlessRunner::run(const AppFactory& entry, std::istream& script, std::ostream& err) {
    // No sound device in a scripted run: sounds are only reported.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL's own SIGINT / SIGTERM handlers (installed with its audio layer) only queue a quit event,
    // which nothing reads here: the signals keep their usual meaning and end the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    size_ = options_.effectiveSize();
    now_ = 0;
    frames_ = 0;

    std::string error;
    if (options_.dataDirGiven && !AppHost::checkDataDir(options_.dataDir, error)) {
        err << "tavrel: " << error << "\n";
        return 2;
    }
    HostPlatform platform;
    // Addresses are reported (by openURL itself) but nothing is started.
    platform.engine.urlLauncher = [](const std::string&) { return true; };
    if (!host_.setUp(options_, "", error, std::move(platform))) {
        err << "tavrel: " << error << "\n";
        host_.shutdown();
        return 1;
    }
    renderer_ = stage::Renderer::createHeadless(size_);
    if (!renderer_) {
        // The size parsed, but a picture that large cannot be had: as bad as a malformed size.
        err << "tavrel: --size " << size_.width << "x" << size_.height
            << " is too large: cannot make a picture of that size to draw into\n";
        host_.shutdown();
        return 2;
    }
    host_.setDrawTarget([this](stage::Scene* scene) { renderer_->render(scene); });
    host_.setClock([this] { return now_; });

    int status = host_.launch(entry, error);
    if (status != 0) {
        err << "tavrel: " << error << "\n";
        host_.shutdown();
        renderer_.reset();
        return status;
    }

    status = 0;
    ScriptReader reader(script, size_);
    while (status == 0 && !host_.hasEnded()) {
        ScriptCommand cmd;
        std::string problem;
        const ScriptReader::Step step = reader.next(cmd, problem);
        if (step == ScriptReader::Step::END) break;
        if (step == ScriptReader::Step::BAD_LINE) {
            err << problem << "\n";
            status = 2;
        } else {
            status = execute(cmd, reader.lineNumber(), err);
        }
    }
    if (status == 0 && script.bad()) {
        err << "tavrel: the script could not be read to its end (after line " << reader.lineNumber() << ")\n";
        status = 2;
    }
    if (status == 0 && !options_.shotOnExit.empty() && !writeOutput(options_.shotOnExit, framePng(), "tavrel: ", err))
        status = 1;
    host_.shutdown();
    renderer_.reset();
    // A log that misses events is as much a failed output as a shot that could not be written.
    if (host_.eventLog().hasFailed()) {
        err << "tavrel: cannot write the event log " << options_.logFile << "\n";
        if (status == 0) status = 1;
    }
    return status;
}

double HeadlessRunner::frameStep() const {
    if (options_.refresh > 0) return 1.0 / options_.refresh;
    return stage::Engine::instance().frameInterval();
}

void HeadlessRunner::runFrame() {
    const double dt = frameStep();
    // While the loop is stopped queued answers wait anyway.
    if (!host_.isInBackground()) AppHost::settleBackgroundWork(kSettleSeconds);
    now_ += dt;
    ++frames_;
    host_.frame(static_cast<float>(dt));
}

void HeadlessRunner::touch(ScriptCommand::Op op, const stage::Vec2& at) {
    using Kind = stage::InputEvent::Kind;
    switch (op) {
        case ScriptCommand::Op::DOWN: host_.input(stage::InputEvent::touch(Kind::TOUCH_BEGAN, kTouchId, at)); break;
        case ScriptCommand::Op::MOVE: host_.input(stage::InputEvent::touch(Kind::TOUCH_MOVED, kTouchId, at)); break;
        case ScriptCommand::Op::UP: host_.input(stage::InputEvent::touch(Kind::TOUCH_ENDED, kTouchId, at)); break;
        default: break;
    }
}

// Empty content counts as a failure, which is how an empty result from framePng() comes to be
// reported. The file has been truncated by then, so whatever it held before is lost in any failure
// after the open.
bool HeadlessRunner::writeFile(const std::string& path, const std::string& content, std::string& why) {
    errno = 0;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        why = std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(content.data(), 1, content.size(), out) == content.size() && std::fflush(out) == 0;
    // Saved because fclose() may overwrite errno. The message uses this value when the write
    // failed, and the later errno when only the close did.
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (wrote && closed && !content.empty()) return true;
    why = content.empty() ? "nothing to write" : std::strerror(wrote ? errno : writeErrno);
    // A file cut short is worse than none: it would pass for the picture or tree asked for. Only
    // a plain file is removed, never a device or whatever else the name led to.
    struct stat st;
    // lstat() looks at the name itself, so a symbolic link stays even when it leads to a plain
    // file.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
    return false;
}

bool HeadlessRunner::writeOutput(const std::string& path, const std::string& content, const std::string& where,
                                 std::ostream& err) {
    std::string why;
    if (writeFile(path, content, why)) return true;
    err << where << "cannot write " << quoteForMessage(path, 200) << " (" << why << ")\n";
    return false;
}

namespace {

// An SDL stream that appends what is written to a string.
SDL_RWops* stringWriter(std::string& into) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // Only a pointer is kept: the string must outlive the stream and is not freed with it.
    rw->hidden.unknown.data1 = &into;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto size = static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        // Only telling where the end is: the encoder writes straight through.
        if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return size;
        // SDL_SetError() returns -1, which is also how a seek reports failure.
        return SDL_SetError("cannot seek in a PNG being made");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* ptr, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(ptr), size * count);
        // SDL expects the number of objects, not bytes: size 4 and count 2 append 8 bytes and
        // return 2.
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

std::string HeadlessRunner::framePng() {
    // Drawn from the nodes as they stand, so that input since the last frame shows.
    stage::Director* director = &stage::Director::instance();
    renderer_->render(director->getRunningScene());
    std::vector<uint8_t> pixels = renderer_->readPixels();
    const int w = renderer_->width(), h = renderer_->height();
    if (pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return {};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    std::string png;
    SDL_RWops* rw = stringWriter(png);
    const bool ok = rw && IMG_SavePNG_RW(surface, rw, 1) == 0;
    SDL_FreeSurface(surface);
    return ok ? png : std::string();
}

int HeadlessRunner::execute(const ScriptCommand& cmd, int lineNo, std::ostream& err) {
    using Op = ScriptCommand::Op;
    stage::Director* director = &stage::Director::instance();
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    // The engine holds input back in the background and during transitions; time still passes.
    switch (cmd.op) {
        case Op::NONE: break;
        case Op::WAIT: {
            double until = now_ + cmd.seconds;
            while (now_ + 1e-9 < until && !host_.hasEnded()) runFrame();
            break;
        }
        case Op::FRAMES:
            for (int i = 0; i < cmd.count && !host_.hasEnded(); ++i) runFrame();
            break;
        case Op::TAP:
            touch(Op::DOWN, cmd.from);
            runFrame();
            touch(Op::UP, cmd.from);
            break;
        case Op::DOWN:
        case Op::MOVE:
        case Op::UP: touch(cmd.op, cmd.from); break;
        case Op::SWIPE: {
            // One move a frame, as many frames as the swipe lasts.
            const int moves = std::max(1, static_cast<int>(std::lround(cmd.seconds / frameStep())));
            touch(Op::DOWN, cmd.from);
            for (int i = 1; i <= moves; ++i) {
                runFrame();
                float f = static_cast<float>(i) / static_cast<float>(moves);
                touch(Op::MOVE, cmd.from + (cmd.to - cmd.from) * f);
            }
            touch(Op::UP, cmd.to);
            break;
        }
        case Op::TYPE:
            for (const std::string& cp : splitCodePoints(cmd.text)) host_.input(stage::InputEvent::typed(cp));
            break;
        case Op::ERASE:
            for (int i = 0; i < cmd.count; ++i) host_.input(stage::InputEvent::erase());
            break;
        case Op::RETURN: host_.input(stage::InputEvent::returnKey()); break;
        case Op::KEY: {
            auto code = static_cast<stage::KeyCode>(cmd.count);
            host_.input(stage::InputEvent::keyDown(code));
            host_.input(stage::InputEvent::keyUp(code));
            break;
        }
        case Op::BACKGROUND: host_.enterBackground(); break;
        case Op::FOREGROUND: host_.enterForeground(); break;
        case Op::SHOT: return writeOutput(cmd.text, framePng(), where, err) ? 0 : 1;
        case Op::TREE: {
            float height = director->getWinSize().height > 0 ? director->getWinSize().height : size_.height;
            return writeOutput(cmd.text, nodeTreeJson(director->getVisibleScene(), height) + "\n", where, err) ? 0 : 1;
        }
        case Op::SETTINGS: {
            JsonWriter w;
            w.beginObject();
            for (const auto& [key, value] : stage::SettingsStore::instance().allValues()) w.key(key).value(value);
            w.endObject();
            return writeOutput(cmd.text, w.str() + "\n", where, err) ? 0 : 1;
        }
    }
    return 0;
}

}  // namespace host
