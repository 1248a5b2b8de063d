#include "stage/render/TextureCache.h"

#include <SDL.h>

#include <memory>

#include "stage/base/MainQueue.h"
#include "stage/platform/storage/FileUtils.h"

namespace stage {

TextureCache& TextureCache::getInstance() {
    // The main queue is made first so that it outlives the cache at exit: the loader thread,
    // joined by the cache's destructor, may still post a completion.
    MainQueue::instance();
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() {
    shutdown();
    // Textures are not released here: at process exit other singletons may already be gone.
}

std::string TextureCache::sourceFor(const std::string& file, float& scale) const {
    scale = 1.f;
    if (file.empty()) return {};
    const FileUtils& files = FileUtils::getInstance();
    if (pictureScale_ > LARGE_VARIANT_FROM && file.front() != '/') {
        const std::string large = std::string(LARGE_VARIANT_DIR) + file;
        if (files.isFileExist(large)) {
            scale = LARGE_VARIANT_SCALE;
            return files.fullPathForFilename(large);
        }
    }
    return files.fullPathForFilename(file);
}

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    float scale = 1.f;
    const std::string full = sourceFor(file, scale);
    Texture2D* t = Texture2D::createWithFile(file, full, scale);
    t->retain();
    textures_[file] = t;
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& file) {
    auto it = textures_.find(file);
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAllTextures() {
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture2D*)> callback) {
    if (Texture2D* t = getTextureForKey(file)) {
        // Held until the completion has run, or until a cleared queue drops it.
        t->retain();
        std::shared_ptr<Texture2D> hold(t, [](Texture2D* p) { p->release(); });
        MainQueue::instance().post([this, hold, cb = std::move(callback)]() mutable {
            complete([hold, cb = std::move(cb)] {
                if (cb) cb(hold.get());
            });
        });
        return;
    }
    // Each request is its own job (the callback travels with it), so every request completes
    // exactly once even when the same file is asked for twice while it is being decoded.
    Job job;
    job.file = file;
    job.fullPath = sourceFor(file, job.scale);
    job.callback = std::move(callback);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) {
        stop_ = false;
        worker_ = std::thread([this] { workerLoop(); });
    }
    queue_.push_back(std::move(job));
    wake_.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {  // stopping with nothing left
                lock.unlock();
                SDL_TLSCleanup();  // the decoder's per-thread error text
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
        }
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        bool ok = decodeImageFile(job.fullPath, w, h, rgba);
        MainQueue::instance().post([this, file = std::move(job.file), cb = std::move(job.callback), w, h, ok,
                                    scale = job.scale, px = std::move(rgba)]() mutable {
            Texture2D* t = finishAsync(file, w, h, std::move(px), ok, scale);
            t->retain();  // the callback may empty the cache
            std::shared_ptr<Texture2D> hold(t, [](Texture2D* p) { p->release(); });
            complete([hold, cb = std::move(cb)] {
                if (cb) cb(hold.get());
            });
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
            if (busy_ == 0 && queue_.empty()) idle_.notify_all();
        }
    }
}

void TextureCache::complete(std::function<void()> completion) {
    if (perRun_ == 0) {
        completion();
        return;
    }
    MainQueue& queue = MainQueue::instance();
    if (pumpPosted_ && pumpClearCount_ != queue.clearCount()) {
        // The queue was cleared with the pump in it: the held-back completions went with it.
        pumpPosted_ = false;
        waiting_.clear();
    }
    unsigned long long run = queue.runCount();
    if (run != lastRun_) {
        lastRun_ = run;
        deliveredInRun_ = 0;
    }
    if (waiting_.empty() && deliveredInRun_ < perRun_) {
        ++deliveredInRun_;
        completion();
        return;
    }
    waiting_.push_back(std::move(completion));
    postPump();
}

void TextureCache::postPump() {
    if (pumpPosted_) return;
    pumpPosted_ = true;
    pumpClearCount_ = MainQueue::instance().clearCount();
    MainQueue::instance().post([this] { deliverWaiting(); });
}

void TextureCache::deliverWaiting() {
    pumpPosted_ = false;
    unsigned long long run = MainQueue::instance().runCount();
    if (run != lastRun_) {
        lastRun_ = run;
        deliveredInRun_ = 0;
    }
    while (!waiting_.empty() && (perRun_ == 0 || deliveredInRun_ < perRun_)) {
        std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        ++deliveredInRun_;
        next();
    }
    if (!waiting_.empty()) postPump();
}

Texture2D* TextureCache::finishAsync(const std::string& file, int w, int h, std::vector<uint8_t> rgba, bool ok,
                                     float scale) {
    if (Texture2D* t = getTextureForKey(file)) return t;  // loaded meanwhile: keep the first
    Texture2D* t = ok ? Texture2D::createWithRGBA(w, h, std::move(rgba), file, scale) : Texture2D::createEmpty(file);
    t->retain();
    textures_[file] = t;
    return t;
}

void TextureCache::waitForPendingLoads() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0 && queue_.empty(); });
}

void TextureCache::shutdown() {
    if (pumpPosted_ && pumpClearCount_ != MainQueue::instance().clearCount()) {
        pumpPosted_ = false;
        waiting_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        wake_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
}

}  // namespace stage
